// Measures glimmerbox --check, and what the window adds for its tooltips, against the walk
// plus a parallel libpng decode of the same tree.
#include "audit_timing.h"
#include "png/core/png_decode.h"
#include "audit/core/row_findings.h"
#include "scan/core/walker.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rounds = 5;

// The baseline: the list's walk, then every file decoded by libpng on all cores, each
// picture freed at once. listed receives what a fill learns of each file.
double TimeWalkAndDecode(const std::string& folder, IconEntries& entries,
                         std::vector<ListedPicture>& listed)
{
    double start = Now();
    entries.clear();
    ScanIconFiles(folder, WalkOptions(), entries);
    listed.assign(entries.size(), ListedPicture());
    RunOnWorkers(entries.size(), 0, [&](size_t i) {
        DecodedImage image;
        listed[i].Decoded = DecodePngFile(entries[i].FolderPath + entries[i].FileName, image);
        listed[i].Width = image.Width;
        listed[i].Height = image.Height;
        ReleaseDecodedImage(image);
    });
    return Now() - start;
}

// What a fill of the window adds for the tooltips, after its own walk and decoding.
double TimeRowFindings(const std::string& folder, const IconEntries& entries,
                       const std::vector<ListedPicture>& listed, size_t& rowsWithFindings)
{
    ListFindings findings;
    double start = Now();
    FindListFindings(entries, folder, listed, 0, findings);
    double elapsed = Now() - start;
    rowsWithFindings = static_cast<size_t>(std::count_if(findings.Rows.begin(), findings.Rows.end(),
                                                         [](const CheckFindings& row) { return !row.empty(); }));
    return elapsed;
}

// The program itself, from exec to exit, standard output to /dev/null.
double TimeProgram(const std::string& folder, int& status)
{
    double start = Now();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(GLIMMER_BINARY, GLIMMER_BINARY, "--check", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int wait = 0;
    waitpid(child, &wait, 0);
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return Now() - start;
}

double Least(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

double Most(const std::vector<double>& times)
{
    return *std::max_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "/usr/share/icons";
    printf("cores: %u usable\nfolder: %s\n", UsableCores(), folder.c_str());
    IconEntries entries;
    std::vector<ListedPicture> listed;
    size_t rowsWithFindings = 0;
    int checkStatus = 0, programStatus = 0;
    // one of each first, so that every timed round finds the tree in the page cache
    TimeWalkAndDecode(folder, entries, listed);
    TimeCheck(folder, checkStatus);

    std::vector<double> baseline, check, program, rows, checkRatio, programRatio, rowsRatio;
    for (int round = 0; round < Rounds; ++round) {
        baseline.push_back(TimeWalkAndDecode(folder, entries, listed));
        rows.push_back(TimeRowFindings(folder, entries, listed, rowsWithFindings));
        check.push_back(TimeCheck(folder, checkStatus));
        program.push_back(TimeProgram(folder, programStatus));
        checkRatio.push_back(check.back() / baseline.back());
        programRatio.push_back(program.back() / baseline.back());
        rowsRatio.push_back(rows.back() / baseline.back());
        printf("round %d: walk + decode %6.1f ms, audit %6.1f ms (%.2f x), program %6.1f ms (%.2f x), "
               "row findings %5.1f ms (+%.2f x)\n",
               round + 1, baseline.back() * 1e3, check.back() * 1e3, checkRatio.back(),
               program.back() * 1e3, programRatio.back(), rows.back() * 1e3, rowsRatio.back());
    }
    size_t pictures = static_cast<size_t>(std::count_if(listed.begin(), listed.end(),
                                                        [](const ListedPicture& p) { return p.Decoded; }));
    printf("files: %zu, pictures: %zu, rows with findings: %zu, audit status %d, program status %d\n",
           entries.size(), pictures, rowsWithFindings, checkStatus, programStatus);
    printf("walk + parallel decode: %7.1f ms (best of %d)\n", Least(baseline) * 1e3, Rounds);
    printf("audit in process:       %7.1f ms (best of %d)\n", Least(check) * 1e3, Rounds);
    printf("glimmerbox --check:     %7.1f ms (best of %d)\n", Least(program) * 1e3, Rounds);
    printf("audit / baseline:       %.2f (best over best), rounds %.2f .. %.2f (target <= 1.5)\n",
           Least(check) / Least(baseline), Least(checkRatio), Most(checkRatio));
    printf("program / baseline:     %.2f (best over best), rounds %.2f .. %.2f (target <= 1.5)\n",
           Least(program) / Least(baseline), Least(programRatio), Most(programRatio));
    printf("row findings / baseline: %.2f (best over best), rounds %.2f .. %.2f (what the window's\n"
           "                         fill adds for its tooltips)\n",
           Least(rows) / Least(baseline), Least(rowsRatio), Most(rowsRatio));
    return 0;
}

// Measures glimmerbox --check against the walk plus a parallel libpng decode of the same tree.
#include "list/png_decode.h"
#include "scan/theme_check.h"
#include "scan/walker.h"
#include "scan/work_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rounds = 5;

double Now()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The baseline: the list's walk, then every file decoded by libpng on all cores, each
// picture freed at once.
double TimeWalkAndDecode(const std::string& folder, size_t& files, size_t& pictures)
{
    double start = Now();
    IconEntries entries;
    ScanIconFiles(folder, "png", true, true, entries);
    std::vector<char> decoded(entries.size());
    RunOnWorkers(entries.size(), 0, [&](size_t i) {
        DecodedImage image;
        decoded[i] = DecodePngFile(entries[i].FolderPath + entries[i].FileName, image);
        ReleaseDecodedImage(image);
    });
    double elapsed = Now() - start;
    files = entries.size();
    pictures = static_cast<size_t>(std::count(decoded.begin(), decoded.end(), 1));
    return elapsed;
}

// The audit in this process, its lines written to /dev/null.
double TimeCheck(const std::string& folder, int& status)
{
    FILE* out = fopen("/dev/null", "w");
    double start = Now();
    status = RunThemeCheck({folder}, out, stderr);
    double elapsed = Now() - start;
    fclose(out);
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
    printf("cores: %u\nfolder: %s\n", std::thread::hardware_concurrency(), folder.c_str());
    size_t files = 0, pictures = 0;
    int checkStatus = 0, programStatus = 0;
    // one of each first, so that every timed round finds the tree in the page cache
    TimeWalkAndDecode(folder, files, pictures);
    TimeCheck(folder, checkStatus);

    std::vector<double> baseline, check, program, checkRatio, programRatio;
    for (int round = 0; round < Rounds; ++round) {
        baseline.push_back(TimeWalkAndDecode(folder, files, pictures));
        check.push_back(TimeCheck(folder, checkStatus));
        program.push_back(TimeProgram(folder, programStatus));
        checkRatio.push_back(check.back() / baseline.back());
        programRatio.push_back(program.back() / baseline.back());
        printf("round %d: walk + decode %7.1f ms, audit %7.1f ms (%.2f x), program %7.1f ms (%.2f x)\n",
               round + 1, baseline.back() * 1e3, check.back() * 1e3, checkRatio.back(),
               program.back() * 1e3, programRatio.back());
    }
    printf("files: %zu, pictures: %zu, audit status %d, program status %d\n", files, pictures,
           checkStatus, programStatus);
    printf("walk + parallel decode: %7.1f ms (best of %d)\n", Least(baseline) * 1e3, Rounds);
    printf("audit in process:       %7.1f ms (best of %d)\n", Least(check) * 1e3, Rounds);
    printf("glimmerbox --check:     %7.1f ms (best of %d)\n", Least(program) * 1e3, Rounds);
    printf("audit / baseline:       %.2f (best over best), rounds %.2f .. %.2f (target <= 2)\n",
           Least(check) / Least(baseline), Least(checkRatio), Most(checkRatio));
    printf("program / baseline:     %.2f (best over best), rounds %.2f .. %.2f (target <= 2)\n",
           Least(program) / Least(baseline), Least(programRatio), Most(programRatio));
    return 0;
}

// Measures glimmerbox --check, and what the window adds for its tooltips, against the walk
// plus a parallel libpng decode of the tree's PNG files and a librsvg load of its SVG files.
#include "svg/core/draw_worker.h"
#include "audit_timing.h"
#include "png/core/png_decode.h"
#include "audit/core/row_findings.h"
#include "scan/core/paths.h"
#include "scan/core/walker.h"
#include "scan/core/work_pool.h"
#include "svg/core/memory_budget.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rounds = 5;

bool IsDrawing(const IconEntry& entry)
{
    std::string extension = LowerCase(ExtensionOf(entry.FileName));
    return extension == "svg" || extension == "svgz";
}

// What GTK's pixbuf loader does first with an SVG file: librsvg loads it from the file, as
// many at once as the audit loads (librsvg's parser waits on itself past a few threads, so
// a load on every core would make the baseline slower than it need be).
bool LoadDrawing(const std::string& path)
{
    BudgetShare slot(SvgLoadSlots(), 1);
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), nullptr);
    if (handle)
        g_object_unref(handle);
    return handle != nullptr;
}

// The baseline: the list's walk, then every PNG file decoded by libpng and every SVG file
// loaded by librsvg on all cores, each picture freed at once. entries and listed receive
// the PNG files and what a fill learns of each; drawings, how many SVG files there are.
double TimeWalkAndDecode(const std::string& folder, IconEntries& entries, std::vector<ListedPicture>& listed,
                         size_t& drawings)
{
    double start = Now();
    IconEntries walked;
    WalkOptions options;
    options.ExtensionList = "png;svg;svgz";
    ScanIconFiles(folder, options, walked);
    std::vector<ListedPicture> read(walked.size());
    RunOnWorkers(walked.size(), 0, [&](size_t i) {
        std::string path = walked[i].FolderPath + walked[i].FileName;
        if (IsDrawing(walked[i])) {
            read[i].Decoded = LoadDrawing(path);
            return;
        }
        DecodedImage image;
        read[i].Decoded = DecodePngFile(path, image);
        read[i].Width = image.Width;
        read[i].Height = image.Height;
        ReleaseDecodedImage(image);
    });
    double elapsed = Now() - start;
    entries.clear();
    listed.clear();
    drawings = 0;
    for (size_t i = 0; i < walked.size(); ++i) {
        if (IsDrawing(walked[i])) {
            ++drawings;
            continue;
        }
        entries.push_back(walked[i]);
        listed.push_back(read[i]);
    }
    return elapsed;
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

// Starts the program for the rounds. A child's peak resident size counts the pages it had
// from its fork, so a program forked from this process, which holds the whole tree by then,
// would report this process's size as its own: the launcher is forked at the start, while
// this process is small, and runs each --check for it.
struct Launcher {
    int Ask = -1;      // to the launcher: the folder's length, then its bytes
    int Answer = -1;   // from it: the exit status, then the peak resident size in KiB
};

bool ReadWhole(int fd, void* data, size_t size)
{
    char* at = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = read(fd, at, size);
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteWhole(int fd, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = write(fd, at, size);
        if (put <= 0)
            return false;
        at += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// The launcher's loop: each folder asked for is checked, standard output to /dev/null.
void RunLauncher(int ask, int answer)
{
    size_t length = 0;
    while (ReadWhole(ask, &length, sizeof length)) {
        std::string folder(length, '\0');
        if (!ReadWhole(ask, &folder[0], length))
            break;
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl(GLIMMER_BINARY, GLIMMER_BINARY, "--check", folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int wait = 0;
        struct rusage usage {};
        if (child < 0 || wait4(child, &wait, 0, &usage) != child)
            wait = -1;
        int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
        long peakKiB = usage.ru_maxrss;
        if (!WriteWhole(answer, &status, sizeof status) || !WriteWhole(answer, &peakKiB, sizeof peakKiB))
            break;
    }
    _exit(0);
}

Launcher StartLauncher()
{
    int ask[2], answer[2];
    Launcher launcher;
    if (pipe(ask) != 0 || pipe(answer) != 0)
        return launcher;
    pid_t child = fork();
    if (child == 0) {
        close(ask[1]);
        close(answer[0]);
        RunLauncher(ask[0], answer[1]);
    }
    close(ask[0]);
    close(answer[1]);
    if (child < 0) {
        close(ask[1]);
        close(answer[0]);
        return launcher;
    }
    launcher.Ask = ask[1];
    launcher.Answer = answer[0];
    return launcher;
}

// The program itself, from the launcher's fork to its exit; peakKiB receives its peak
// resident size.
double TimeProgram(const Launcher& launcher, const std::string& folder, int& status, long& peakKiB)
{
    double start = Now();
    size_t length = folder.size();
    long peak = 0;
    status = -1;
    if (!WriteWhole(launcher.Ask, &length, sizeof length) || !WriteWhole(launcher.Ask, folder.data(), length) ||
        !ReadWhole(launcher.Answer, &status, sizeof status) || !ReadWhole(launcher.Answer, &peak, sizeof peak))
        status = -1;
    double elapsed = Now() - start;
    peakKiB = std::max(peakKiB, peak);
    return elapsed;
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
    // an audit in this process starts this program as its drawing workers
    if (IsDrawWorkerCall(argc, argv))
        return RunDrawWorker(argc, argv);
    Launcher launcher = StartLauncher();
    std::string folder = argc > 1 ? argv[1] : "/usr/share/icons";
    printf("cores: %u usable\nfolder: %s\n", UsableCores(), folder.c_str());
    IconEntries entries;
    std::vector<ListedPicture> listed;
    size_t rowsWithFindings = 0, drawings = 0;
    int checkStatus = 0, programStatus = 0;
    long programPeakKiB = 0;
    // one of each first, so that every timed round finds the tree in the page cache
    TimeWalkAndDecode(folder, entries, listed, drawings);
    TimeCheck(folder, checkStatus);

    std::vector<double> baseline, check, program, rows, checkRatio, programRatio, rowsRatio;
    for (int round = 0; round < Rounds; ++round) {
        baseline.push_back(TimeWalkAndDecode(folder, entries, listed, drawings));
        rows.push_back(TimeRowFindings(folder, entries, listed, rowsWithFindings));
        check.push_back(TimeCheck(folder, checkStatus));
        program.push_back(TimeProgram(launcher, folder, programStatus, programPeakKiB));
        checkRatio.push_back(check.back() / baseline.back());
        programRatio.push_back(program.back() / baseline.back());
        rowsRatio.push_back(rows.back() / baseline.back());
        printf("round %d: walk + read %6.1f ms, audit %6.1f ms (%.2f x), program %6.1f ms (%.2f x), "
               "row findings %5.1f ms (+%.2f x)\n",
               round + 1, baseline.back() * 1e3, check.back() * 1e3, checkRatio.back(),
               program.back() * 1e3, programRatio.back(), rows.back() * 1e3, rowsRatio.back());
    }
    size_t pictures = static_cast<size_t>(std::count_if(listed.begin(), listed.end(),
                                                        [](const ListedPicture& p) { return p.Decoded; }));
    printf("PNG files: %zu, pictures: %zu, SVG files: %zu, rows with findings: %zu, audit status %d, "
           "program status %d\n",
           entries.size(), pictures, drawings, rowsWithFindings, checkStatus, programStatus);
    printf("walk + parallel decode and load: %7.1f ms (best of %d)\n", Least(baseline) * 1e3, Rounds);
    printf("audit in process:       %7.1f ms (best of %d)\n", Least(check) * 1e3, Rounds);
    printf("glimmerbox --check:     %7.1f ms (best of %d)\n", Least(program) * 1e3, Rounds);
    printf("audit / baseline:       %.2f (best over best), rounds %.2f .. %.2f (target <= 1.5)\n",
           Least(check) / Least(baseline), Least(checkRatio), Most(checkRatio));
    printf("program / baseline:     %.2f (best over best), rounds %.2f .. %.2f (target <= 1.5)\n",
           Least(program) / Least(baseline), Least(programRatio), Most(programRatio));
    printf("glimmerbox --check peak memory: %ld MiB (most of %d runs; target <= 200)\n", programPeakKiB / 1024,
           Rounds);
    printf("row findings / baseline: %.2f (best over best), rounds %.2f .. %.2f (what the window's\n"
           "                         fill adds for its tooltips)\n",
           Least(rows) / Least(baseline), Least(rowsRatio), Most(rowsRatio));
    return 0;
}

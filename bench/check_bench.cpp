// Measures glimmerbox --check, and what the window adds for its tooltips, against the walk
// plus a parallel libpng decode of the tree's PNG files and a parallel librsvg drawing of
// its SVG files at their folders' sizes.
#include "audit_timing.h"
#include "audit/core/row_findings.h"
#include "audit/core/size_folder_rule.h"
#include "png/core/png_decode.h"
#include "scan/core/paths.h"
#include "scan/core/walker.h"
#include "scan/core/work_pool.h"
#include "svg/core/draw_protocol.h"
#include "svg/core/draw_worker.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <librsvg/rsvg.h>
#include <mutex>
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

// librsvg's parser waits on itself past a few threads: the baseline draws as many at once
// as are fastest on 15 cores (six), so that it is not slower than it need be.
constexpr int DrawsAtOnce = 6;

struct DrawSlots {
    std::mutex Lock;
    std::condition_variable Freed;
    int Free = DrawsAtOnce;   // guarded by Lock
};

DrawSlots& Slots()
{
    static DrawSlots slots;
    return slots;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int OwnSide(RsvgHandle* handle, bool width)
{
    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h))
        return 48;
    double side = width ? w : h;
    return static_cast<int>(std::lround(std::min(std::max(side, 16.0), 512.0)));
}

// What GTK's pixbuf loader does with an SVG file for a folder of side pixels (0: one whose
// name says no size): librsvg loads it from the file and draws it at that size (else at
// its own). seconds receives the processor time it took.
bool DrawDrawing(const std::string& path, int side, double& seconds)
{
    DrawSlots& slots = Slots();
    {
        std::unique_lock<std::mutex> lock(slots.Lock);
        slots.Freed.wait(lock, [&] { return slots.Free > 0; });
        --slots.Free;
    }
    double start = ThreadSeconds();
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), nullptr);
    if (handle) {
        int width = side > 0 ? side : OwnSide(handle, true), height = side > 0 ? side : OwnSide(handle, false);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
        rsvg_handle_render_document(handle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        g_object_unref(handle);
    }
    seconds = ThreadSeconds() - start;
    {
        std::lock_guard<std::mutex> lock(slots.Lock);
        ++slots.Free;
    }
    slots.Freed.notify_one();
    return handle != nullptr;
}

// The slowest drawings of the baseline's last round, for the threshold of slow-to-draw.
struct SlowDrawing {
    double Seconds;
    std::string Path;
    int Side;
};
std::vector<SlowDrawing> Slowest;

// The baseline: the list's walk, then every PNG file decoded by libpng on all cores and
// every SVG file drawn by librsvg at its folder's size, each picture freed at once. entries and listed receive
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
    std::vector<double> seconds(walked.size(), 0);
    RunOnWorkers(walked.size(), 0, [&](size_t i) {
        std::string path = walked[i].FolderPath + walked[i].FileName;
        if (IsDrawing(walked[i])) {
            read[i].Decoded = DrawDrawing(path, static_cast<int>(ExpectedPictureSide(walked[i].FolderPath)), seconds[i]);
            return;
        }
        DecodedImage image;
        read[i].Decoded = DecodePngFile(path, image);
        read[i].Width = image.Width;
        read[i].Height = image.Height;
        ReleaseDecodedImage(image);
    });
    double elapsed = Now() - start;
    Slowest.clear();
    for (size_t i = 0; i < walked.size(); ++i)
        if (seconds[i] > 0.05)
            Slowest.push_back(SlowDrawing{seconds[i], walked[i].FolderPath + walked[i].FileName,
                                          static_cast<int>(ExpectedPictureSide(walked[i].FolderPath))});
    std::sort(Slowest.begin(), Slowest.end(), [](const SlowDrawing& a, const SlowDrawing& b) { return a.Seconds > b.Seconds; });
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
    int Answer = -1;   // from it: the exit status, the peak resident size in KiB, then
                       // the drawing workers' peaks together in KiB
};

// What the program said of its drawing workers' peaks, together, in KiB.
long WorkersPeakKiB(const char* errorsPath)
{
    std::ifstream in(errorsPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("drawing workers: ");
    size_t started = 0;
    long peak = 0;
    if (at != std::string::npos)
        sscanf(text.c_str() + at, "drawing workers: %zu started, %ld KiB", &started, &peak);
    return peak;
}

// The launcher's loop: each folder asked for is checked, standard output to /dev/null.
void RunLauncher(int ask, int answer)
{
    size_t length = 0;
    while (ReadWhole(ask, &length, sizeof length)) {
        std::string folder(length, '\0');
        if (!ReadWhole(ask, &folder[0], length))
            break;
        char errors[] = "/tmp/check_bench_errors_XXXXXX";
        int errorsFd = mkstemp(errors);
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(errorsFd, 2);
            setenv("GLIMMERBOX_DRAW_FIGURES", "1", 1);
            execl(GLIMMER_BINARY, GLIMMER_BINARY, "--check", folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int wait = 0;
        struct rusage usage {};
        if (child < 0 || wait4(child, &wait, 0, &usage) != child)
            wait = -1;
        int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
        long peakKiB = usage.ru_maxrss, workersKiB = WorkersPeakKiB(errors);
        close(errorsFd);
        unlink(errors);
        if (!WriteWhole(answer, &status, sizeof status) || !WriteWhole(answer, &peakKiB, sizeof peakKiB) ||
            !WriteWhole(answer, &workersKiB, sizeof workersKiB))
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
// resident size, workersKiB its drawing workers' peaks together, and totalKiB the two
// together, each the most of the runs so far.
struct ProgramPeaks {
    long OwnKiB = 0;
    long WorkersKiB = 0;
    long TotalKiB = 0;
};

double TimeProgram(const Launcher& launcher, const std::string& folder, int& status, ProgramPeaks& peaks)
{
    double start = Now();
    size_t length = folder.size();
    long peak = 0, workers = 0;
    status = -1;
    if (!WriteWhole(launcher.Ask, &length, sizeof length) || !WriteWhole(launcher.Ask, folder.data(), length) ||
        !ReadWhole(launcher.Answer, &status, sizeof status) || !ReadWhole(launcher.Answer, &peak, sizeof peak) ||
        !ReadWhole(launcher.Answer, &workers, sizeof workers))
        status = -1;
    double elapsed = Now() - start;
    peaks.OwnKiB = std::max(peaks.OwnKiB, peak);
    peaks.WorkersKiB = std::max(peaks.WorkersKiB, workers);
    peaks.TotalKiB = std::max(peaks.TotalKiB, peak + workers);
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
    ProgramPeaks peaks;
    // one of each first, so that every timed round finds the tree in the page cache
    TimeWalkAndDecode(folder, entries, listed, drawings);
    TimeCheck(folder, checkStatus);

    std::vector<double> baseline, check, program, rows, checkRatio, programRatio, rowsRatio;
    for (int round = 0; round < Rounds; ++round) {
        baseline.push_back(TimeWalkAndDecode(folder, entries, listed, drawings));
        rows.push_back(TimeRowFindings(folder, entries, listed, rowsWithFindings));
        check.push_back(TimeCheck(folder, checkStatus));
        program.push_back(TimeProgram(launcher, folder, programStatus, peaks));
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
    printf("walk + parallel decode and drawing: %7.1f ms (best of %d)\n", Least(baseline) * 1e3, Rounds);
    printf("audit in process:       %7.1f ms (best of %d)\n", Least(check) * 1e3, Rounds);
    printf("glimmerbox --check:     %7.1f ms (best of %d)\n", Least(program) * 1e3, Rounds);
    printf("audit / baseline:       %.2f (best over best), rounds %.2f .. %.2f (target <= 1.5)\n",
           Least(check) / Least(baseline), Least(checkRatio), Most(checkRatio));
    printf("program / baseline:     %.2f (best over best), rounds %.2f .. %.2f (target <= 1.5)\n",
           Least(program) / Least(baseline), Least(programRatio), Most(programRatio));
    printf("glimmerbox --check peak memory: %ld MiB with its drawing workers (most of %d runs; target <= 200):\n"
           "                         the program %ld MiB, its workers together %ld MiB\n",
           peaks.TotalKiB / 1024, Rounds, peaks.OwnKiB / 1024, peaks.WorkersKiB / 1024);
    printf("slowest drawings of the baseline (processor time at the folder's size; 0: own size):\n");
    for (size_t i = 0; i < Slowest.size() && i < 8; ++i)
        printf("  %6.3f s  at %d  %s\n", Slowest[i].Seconds, Slowest[i].Side, Slowest[i].Path.c_str());
    printf("row findings / baseline: %.2f (best over best), rounds %.2f .. %.2f (what the window's\n"
           "                         fill adds for its tooltips)\n",
           Least(rows) / Least(baseline), Least(rowsRatio), Most(rowsRatio));
    return 0;
}

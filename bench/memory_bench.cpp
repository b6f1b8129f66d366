// Measures the real window in an X server: from program start until it is idle (every
// row listed and sized, the rows in view drawn with their pictures) and its peak memory,
// on generated trees of large pictures and on the Oxygen theme, against the walk plus a
// parallel libpng decode of the same tree in the same run. Run it under
// tests/run-with-x.sh; each window runs in a child process of its own.
#include "app/core/app_state.h"
#include "app/dispatch.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "list/core/decode_pool.h"
#include "list/fill.h"
#include "list/icon_rows.h"
#include "list/fill_findings.h"
#include "scan/core/size_folders.h"
#include "scan/core/walker.h"
#include "../tests/proc_status.h"
#include "../tests/reference_look.h"
#include "../tests/temp_tree.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtk/gtk.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Runs = 3;
constexpr int Rescans = 50;
const char* OxygenBase = "/usr/share/icons/oxygen/base";

double Now()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Every row listed and sized (GTK has nothing left to do), the rows in view drawn.
bool WindowIdle()
{
    const char* status = gtk_label_get_text(GTK_LABEL(Ui.StatusLine));
    return strncmp(status, "Icons: ", 7) == 0 && !WindowTimerRunning(StartupFillTimer) &&
           !WindowTimerRunning(RescanTimer) && EventQueue.empty() && !gtk_events_pending() &&
           !IconPicturesPending() && !FindingsPending();
}

gboolean KeepWaking(gpointer)
{
    return TRUE;
}

// False when the window is not idle after a minute: something waits for nothing.
bool RunUntilIdle()
{
    guint waker = g_timeout_add(1000, KeepWaking, nullptr);
    double deadline = Now() + 60;
    while (!WindowIdle() && Now() < deadline)
        RunOneEvent();
    g_source_remove(waker);
    bool idle = WindowIdle();
    if (!idle)
        fprintf(stderr, "not idle: status \"%s\", %zu events queued, GTK events %d, pictures pending %d\n",
                gtk_label_get_text(GTK_LABEL(Ui.StatusLine)), EventQueue.size(), gtk_events_pending(),
                IconPicturesPending());
    return idle;
}

// The child: the program's own start-up and loop on base, then the rescans.
int RunWindow(const std::string& base, int rescans, bool reference)
{
    ClearAppState();
    setlocale(LC_ALL, "");
    int argc = 0;
    char** argv = nullptr;
    if (!gtk_init_check(&argc, &argv))
        return 1;
    OpenOnBaseFolder(base);
    if (reference)
        UseReferenceLook();
    if (!RunUntilIdle())
        return 1;
    double idle = Now();
    long peak = StatusKilobytes("VmHWM:");
    long first = StatusKilobytes("VmRSS:");
    long last = first;
    for (int i = 0; i < rescans; ++i) {
        RescanIconList(WithoutTrailingSlashes(App.SizeFolder));
        if (!RunUntilIdle())
            return 1;
        if (i == 0)
            first = StatusKilobytes("VmRSS:");
        if (getenv("GLIMMER_BENCH_TRACE"))
            fprintf(stderr, "rescan %d: VmRSS %ld KiB\n", i + 1, StatusKilobytes("VmRSS:"));
        last = StatusKilobytes("VmRSS:");
    }
    int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(Ui.IconStore), nullptr);
    printf("RESULT %.6f %ld %ld %ld %ld %d\n", idle, peak, first, last, StatusKilobytes("VmHWM:"), rows);
    fflush(stdout);
    ReleaseResources();
    return 0;
}

struct WindowFigures {
    bool Ok = false;
    double IdleSeconds = 0;
    long PeakKiB = 0, FirstRescanKiB = 0, LastRescanKiB = 0, PeakAfterRescansKiB = 0;
    int Rows = 0;
};

WindowFigures MeasureWindow(const char* self, const std::string& base, int rescans, bool reference)
{
    WindowFigures figures;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return figures;
    double start = Now();
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        std::string count = std::to_string(rescans);
        execl(self, self, "window", base.c_str(), count.c_str(), reference ? "reference" : "own",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    size_t at = output.find("RESULT ");
    double idle = 0;
    if (at != std::string::npos &&
        sscanf(output.c_str() + at, "RESULT %lf %ld %ld %ld %ld %d", &idle, &figures.PeakKiB,
               &figures.FirstRescanKiB, &figures.LastRescanKiB, &figures.PeakAfterRescansKiB,
               &figures.Rows) == 6) {
        figures.Ok = true;
        figures.IdleSeconds = idle - start;
    } else {
        printf("  the window ended without figures (%s %d)\n", WIFSIGNALED(status) ? "signal" : "exit status",
               WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    }
    return figures;
}

// The walk and a parallel libpng decode of every picture, each row decoded and dropped.
double TimeBaseline(const std::string& folder, size_t& files)
{
    double start = Now();
    IconEntries entries;
    ScanIconFiles(folder, WalkOptions(), entries);
    std::vector<DecodedEntry> results;
    DecodeAllEntries(entries, false, 0, results, PixelKeeping{0, 0});
    double elapsed = Now() - start;
    files = entries.size();
    ReleaseDecodedEntries(results);
    return elapsed;
}

double MiB(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

struct Range {
    double Low = 1e300, High = 0;
    void Add(double value)
    {
        Low = std::min(Low, value);
        High = std::max(High, value);
    }
};

void MeasureTree(const char* self, const char* name, const std::string& base, bool withReference)
{
    std::string folder = base + "32x32/";
    size_t files = 0;
    TimeBaseline(folder, files);   // warm the cache
    Range baseline;
    for (int i = 0; i < Runs; ++i)
        baseline.Add(TimeBaseline(folder, files));
    printf("\n%s: %zu files; walk + parallel decode %.0f-%.0f ms\n", name, files, baseline.Low * 1e3,
           baseline.High * 1e3);
    for (bool reference : {false, true}) {
        if (reference && !withReference) {
            printf("  %-9s not run: every picture kept whole would not fit in memory\n", "today:");
            continue;
        }
        Range idle, peak;
        int rows = 0;
        for (int i = 0; i < Runs; ++i) {
            WindowFigures figures = MeasureWindow(self, base, 0, reference);
            if (!figures.Ok)
                return;
            idle.Add(figures.IdleSeconds);
            peak.Add(MiB(figures.PeakKiB));
            rows = figures.Rows;
        }
        printf("  %-9s %d rows, start to idle %.0f-%.0f ms (%.2f-%.2f x the baseline's best), "
               "peak %.0f-%.0f MiB\n",
               reference ? "today:" : "budgeted:", rows, idle.Low * 1e3, idle.High * 1e3,
               idle.Low / baseline.Low, idle.High / baseline.Low, peak.Low, peak.High);
    }
    WindowFigures rescanned = MeasureWindow(self, base, Rescans, false);
    if (rescanned.Ok)
        printf("  budgeted: %d rescans: RSS after the first %.0f MiB, after the last %.0f MiB (%+.1f MiB), "
               "peak %.0f MiB\n",
               Rescans, MiB(rescanned.FirstRescanKiB), MiB(rescanned.LastRescanKiB),
               MiB(rescanned.LastRescanKiB - rescanned.FirstRescanKiB), MiB(rescanned.PeakAfterRescansKiB));
}

// A size folder of count pictures of 4096 x 4096: one file, hard-linked.
void MakeLargeTree(TempTree& tree, int count)
{
    tree.File("32x32/large/l0.png", MakeCheckerPng(4096, 0));
    for (int i = 1; i < count; ++i)
        link((tree / "32x32/large/l0.png").c_str(), (tree / ("32x32/large/l" + std::to_string(i) + ".png")).c_str());
}

// The Oxygen theme's base folder as the size folder, copies times, hard-linked. Removed
// with rm, which only unlinks: the test trees' clean-up changes modes first, and through
// a hard link that would change the theme's own files.
struct OxygenTree {
    std::string Root;
    explicit OxygenTree(int copies)
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/glimmer-bench-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (!mkdtemp(name.data()))
            return;
        std::string root(name.data());
        // a size folder that is a link is not offered in the drop-down, so the copies are
        // real folders
        std::string size = root + "/32x32";
        if (copies > 1 && mkdir(size.c_str(), 0755) != 0)
            return;
        for (int i = 0; i < copies; ++i) {
            std::string copy = copies == 1 ? size : size + "/copy" + std::to_string(i);
            if (system(("cp -al " + std::string(OxygenBase) + " " + copy).c_str()) != 0)
                return;
        }
        Root = root + "/";
    }
    ~OxygenTree()
    {
        if (!Root.empty() && system(("rm -rf " + Root).c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", Root.c_str());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[1], "window") == 0)
        return RunWindow(argv[2], atoi(argv[3]), strcmp(argv[4], "reference") == 0);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("cores: %u\n", DefaultDecodeThreads());
    printf("budget for pixels beyond the rows in view: %zu MiB\n", PicturePixelBudget >> 20);
    if (argc == 2) {
        // one tree of the caller's: a base folder with a size folder 32x32
        MeasureTree(argv[0], argv[1], argv[1], true);
        return 0;
    }
    {
        TempTree tree;
        MakeLargeTree(tree, 80);
        MeasureTree(argv[0], "80 pictures of 4096 x 4096", tree.Root, true);
    }
    {
        TempTree tree;
        MakeLargeTree(tree, 1000);
        MeasureTree(argv[0], "1,000 pictures of 4096 x 4096", tree.Root, false);
    }
    if (access(OxygenBase, R_OK) != 0) {
        printf("\nno Oxygen theme at %s (package oxygen-icon-theme)\n", OxygenBase);
        return 0;
    }
    {
        OxygenTree tree(1);
        if (!tree.Root.empty())
            MeasureTree(argv[0], "the Oxygen theme's base folder", tree.Root, true);
    }
    {
        OxygenTree tree(4);
        if (!tree.Root.empty())
            MeasureTree(argv[0], "four hard-linked copies of Oxygen's base folder", tree.Root, true);
    }
    return 0;
}

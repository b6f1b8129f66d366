// Time from program start until its window is idle, against the walk and a parallel libpng
// decode of the same tree in the same run; and the time to draw each page when paging
// through the list with Page Down. Run under an X server with a window manager:
//
//   tests/run-with-x.sh build/bench/idle_bench [RUNS] [--before PROBE] [--only start-up|rescan]
//
// The trees: the whole Oxygen theme as one size folder (a link to it), and four hard-linked
// copies of it in one size folder. Each run starts the program (idle_probe, the program
// with an idle probe) in its own look and in the stock cells' reference look. Beside the
// times: the GUI thread's time for each row, from the end of the start-up (window built,
// timer running) until idle, and the cores' time left idle between the start and idle (as
// the kernel counts it for the cores the benchmark runs on). All of it once
// on every core and once more on two (as under taskset -c 0,1). With --before, each run also
// starts PROBE, another build's idle probe, in its own look on the same tree, for the figures
// of that program beside this one's.
//
// The rescan: the program opened on Moka (its 32x32 folder), then its 256x256@2x picked in
// the size drop-down, from the pick until idle, against the walk and a parallel decode of
// that folder in the same run (package moka-icon-theme).
#include "png/core/png_decode.h"
#include "../tests/proc_status.h"
#include "scan/core/walker.h"

#include <algorithm>
#include <sched.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const OxygenTree = "/usr/share/icons/oxygen/base";
const char* const MokaBase = "/usr/share/icons/Moka/";
const char* const MokaLargest = "256x256@2x";

long long MonotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The cores this process may run on.
unsigned CoreCount()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs this process, and what it starts, on the first count of the cores it may use;
// 0: on all it could use at first.
void UseCores(unsigned count)
{
    static cpu_set_t all;
    static bool saved = false;
    if (!saved) {
        saved = sched_getaffinity(0, sizeof all, &all) == 0;
        if (!saved)
            return;
    }
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    unsigned taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && (count == 0 || taken < count); ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    sched_setaffinity(0, sizeof chosen, &chosen);
}

double Ms(long long ns)
{
    return static_cast<double>(ns) / 1e6;
}

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool Shell(const std::string& command)
{
    return system(command.c_str()) == 0;
}

// The bases the program opens on: their "32x32" folder is the size folder it walks.
struct Trees {
    std::string Root, Whole, Four;
};

bool MakeTrees(Trees& trees)
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/glimmer-idle-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data()))
        return false;
    trees.Root = name.data();
    trees.Whole = trees.Root + "/whole/";
    trees.Four = trees.Root + "/four/";
    std::string four = ShellQuoted(trees.Four + "32x32");
    bool made = Shell("mkdir -p " + ShellQuoted(trees.Whole) + " " + four) &&
                Shell("ln -s " + ShellQuoted(OxygenTree) + " " + ShellQuoted(trees.Whole + "32x32"));
    for (int i = 1; made && i <= 4; ++i) {
        std::string copy = ShellQuoted(trees.Four + "32x32/" + std::to_string(i));
        // hard links where the file system allows them, copies where not
        made = Shell("cp -al " + ShellQuoted(OxygenTree) + " " + copy + " 2>/dev/null || cp -a " +
                     ShellQuoted(OxygenTree) + " " + copy);
    }
    return made;
}

// The walk and a decode of every file on all cores, the pictures kept until all are done.
long long TimeWalkAndDecode(const std::string& sizeFolder, size_t& files)
{
    long long start = MonotonicNs();
    IconEntries entries;
    ScanIconFiles(sizeFolder, WalkOptions(), entries);
    std::vector<DecodedImage> images(entries.size());
    std::atomic<size_t> next{0};
    auto decode = [&] {
        for (size_t i = next++; i < entries.size(); i = next++)
            DecodePngFile(entries[i].FolderPath + entries[i].FileName, images[i]);
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < CoreCount(); ++i)
        threads.emplace_back(decode);
    for (std::thread& thread : threads)
        thread.join();
    long long elapsed = MonotonicNs() - start;
    for (DecodedImage& image : images)
        ReleaseDecodedImage(image);
    files = entries.size();
    return elapsed;
}

// Starts the probe and returns its output; start is when it was started.
std::string RunProbe(const std::vector<std::string>& arguments, long long& start)
{
    int out[2];
    if (pipe(out) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    start = MonotonicNs();
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    while (!failed && (n = read(out[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (!failed)
        waitpid(pid, nullptr, 0);
    return output;
}

// The value after key in the probe's output, or -1.
double Field(const std::string& output, const char* key)
{
    std::string pattern = std::string(key) + " ";
    size_t at = output.find(pattern);
    return at == std::string::npos ? -1 : atof(output.c_str() + at + pattern.size());
}

struct Figures {
    std::vector<double> Values;
    void Add(double value) { Values.push_back(value); }
    double Median() const
    {
        std::vector<double> sorted = Values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double Least() const { return Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end()); }
    double Most() const { return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end()); }
};

void PrintRange(const char* label, const Figures& figures, const char* unit)
{
    printf("  %-34s median %8.1f %s  range %.1f-%.1f\n", label, figures.Median(), unit, figures.Least(),
           figures.Most());
}

struct ProbeFigures {
    int Rows = 0;
    bool Stable = false;
    double GuiUsPerRow = 0;   // the GUI thread's time after the start-up, per row
    double IdleCoreMs = 0;    // the cores' time left idle between start and idle
};

// The program's start until idle in ms, or -1; the rest from its output.
double TimeToIdle(const std::string& probe, const std::string& base, bool reference, ProbeFigures& figures)
{
    std::vector<std::string> arguments{probe};
    if (reference)
        arguments.push_back("--reference");
    arguments.push_back(base);
    long long start = 0;
    double idleCoresAtStart = IdleMillisecondsOfOwnCores();
    std::string output = RunProbe(arguments, start);
    double idleNs = Field(output, "idle_ns");
    figures.Rows = static_cast<int>(Field(output, "rows"));
    figures.Stable = output.find("stable yes") != std::string::npos;
    if (idleNs < 0)
        return -1;
    double elapsedMs = (idleNs - static_cast<double>(start)) / 1e6;
    figures.GuiUsPerRow = Field(output, "gui_ns") / 1e3 / std::max(1, figures.Rows);
    // counted by the kernel, so that another program's work on the same cores is not taken
    // for idle time; a probe that does not say (an older build's) by its own CPU time
    double idleCoresAtIdle = Field(output, "idle_cores_ms");
    figures.IdleCoreMs = idleCoresAtIdle >= 0 && idleCoresAtStart >= 0
                             ? idleCoresAtIdle - idleCoresAtStart
                             : CoreCount() * elapsedMs - Field(output, "cpu_ns") / 1e6;
    return elapsedMs;
}

void PrintRatio(const char* label, const Figures& figures)
{
    printf("  %-34s median %8.2f x    range %.2f-%.2f\n", label, figures.Median(), figures.Least(),
           figures.Most());
}

// before: another build's probe, or empty.
void BenchIdle(const std::string& probe, const std::string& before, const std::string& label,
               const std::string& base, int runs)
{
    Figures baseline, ours, reference, ratio, referenceRatio, guiPerRow, idleCores;
    Figures beforeTimes, beforeRatio, beforeGuiPerRow;
    size_t files = 0;
    int rows = 0;
    bool stable = true;
    for (int run = 0; run < runs; ++run) {
        double walkAndDecode = Ms(TimeWalkAndDecode(base + "32x32/", files));
        ProbeFigures own, stock, old;
        double oursMs = TimeToIdle(probe, base, false, own);
        double beforeMs = before.empty() ? 0 : TimeToIdle(before, base, false, old);
        double referenceMs = TimeToIdle(probe, base, true, stock);
        if (oursMs < 0 || referenceMs < 0 || beforeMs < 0) {
            printf("  the program did not get idle\n");
            return;
        }
        rows = own.Rows;
        stable = stable && own.Stable && stock.Stable && own.Rows == stock.Rows;
        baseline.Add(walkAndDecode);
        ours.Add(oursMs);
        reference.Add(referenceMs);
        ratio.Add(oursMs / walkAndDecode);
        referenceRatio.Add(referenceMs / walkAndDecode);
        guiPerRow.Add(own.GuiUsPerRow);
        idleCores.Add(own.IdleCoreMs);
        if (!before.empty()) {
            stable = stable && old.Stable && own.Rows == old.Rows;
            beforeTimes.Add(beforeMs);
            beforeRatio.Add(beforeMs / walkAndDecode);
            beforeGuiPerRow.Add(old.GuiUsPerRow);
        }
    }
    printf("%s, %u cores: %zu files, %d rows, %d runs%s\n", label.c_str(), CoreCount(), files, rows, runs,
           stable ? "" : " (WARNING: the row heights moved after idle, or the row counts differ)");
    PrintRange("walk + parallel decode (baseline)", baseline, "ms");
    PrintRange("start until idle", ours, "ms");
    PrintRange("start until idle, reference look", reference, "ms");
    if (!before.empty())
        PrintRange("start until idle, before", beforeTimes, "ms");
    PrintRange("GUI thread per row", guiPerRow, "us");
    if (!before.empty())
        PrintRange("GUI thread per row, before", beforeGuiPerRow, "us");
    PrintRange("cores idle, start until idle", idleCores, "core-ms");
    PrintRatio("idle / baseline", ratio);
    if (!before.empty())
        PrintRatio("idle / baseline, before", beforeRatio);
    PrintRatio("reference idle / baseline", referenceRatio);
    // other work on the machine only adds, so the best runs are the least disturbed
    printf("  %-34s %.2f x, reference look %.2f x\n", "best idle / best baseline", ours.Least() / baseline.Least(),
           reference.Least() / baseline.Least());
}

// The pick until idle in ms for probe, or -1.
double TimeRescan(const std::string& probe)
{
    long long start = 0;
    std::string output = RunProbe({probe, "--rescan", MokaLargest, MokaBase}, start);
    double rescanNs = Field(output, "rescan_ns");
    return rescanNs < 0 ? -1 : rescanNs / 1e6;
}

void BenchRescan(const std::string& probe, const std::string& before, int runs)
{
    Figures baseline, ours, old, ratio, oldRatio;
    size_t files = 0;
    for (int run = 0; run < runs; ++run) {
        double walkAndDecode = Ms(TimeWalkAndDecode(std::string(MokaBase) + MokaLargest, files));
        double oursMs = TimeRescan(probe);
        double beforeMs = before.empty() ? 0 : TimeRescan(before);
        if (oursMs < 0 || beforeMs < 0) {
            printf("rescan: a probe found no %s in %s or never went idle\n", MokaLargest, MokaBase);
            return;
        }
        baseline.Add(walkAndDecode);
        ours.Add(oursMs);
        ratio.Add(oursMs / walkAndDecode);
        if (!before.empty()) {
            old.Add(beforeMs);
            oldRatio.Add(beforeMs / walkAndDecode);
        }
    }
    printf("rescan of Moka's %s (%zu files) from its 32x32, %d runs, %u cores\n", MokaLargest, files, runs,
           CoreCount());
    PrintRange("walk + parallel decode", baseline, "ms");
    PrintRange("pick until idle", ours, "ms");
    if (!before.empty())
        PrintRange("pick until idle, before", old, "ms");
    PrintRatio("idle / baseline", ratio);
    if (!before.empty())
        PrintRatio("idle / baseline, before", oldRatio);
}

void BenchPaging(const std::string& probe, const std::string& base, int runs)
{
    for (bool reference : {false, true}) {
        Figures medians, worsts;
        int pages = 0;
        for (int run = 0; run < runs; ++run) {
            std::vector<std::string> arguments{probe, "--page"};
            if (reference)
                arguments.push_back("--reference");
            arguments.push_back(base);
            long long start = 0;
            std::string output = RunProbe(arguments, start);
            pages = static_cast<int>(Field(output, "pages"));
            medians.Add(Field(output, "median_ms"));
            worsts.Add(Field(output, "worst_ms"));
        }
        printf("paging, %s: %d pages of Page Down from the top to the last row, %d runs\n",
               reference ? "reference look" : "own look", pages, runs);
        PrintRange("median page", medians, "ms");
        PrintRange("worst page", worsts, "ms");
    }
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    std::string probe = GLIMMER_IDLE_PROBE, before, only;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--before") == 0 && i + 1 < argc)
            before = argv[++i];
        else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            runs = std::max(1, atoi(argv[i]));
    }
    printf("cores: %u\n", CoreCount());
    if (!getenv("DISPLAY")) {
        printf("no X display: run under tests/run-with-x.sh\n");
        return 1;
    }
    if (only != "start-up") {
        for (unsigned cores : {0u, 2u}) {
            UseCores(cores);
            BenchRescan(probe, before, runs);
        }
        UseCores(0);
    }
    if (only == "rescan")
        return 0;
    Trees trees;
    if (!MakeTrees(trees)) {
        printf("could not build the trees from %s (package oxygen-icon-theme)\n", OxygenTree);
        return 1;
    }
    for (unsigned cores : {0u, 2u}) {
        UseCores(cores);
        BenchIdle(probe, before, "whole Oxygen theme", trees.Whole, runs);
        BenchIdle(probe, before, "four copies of it", trees.Four, runs);
    }
    UseCores(0);
    BenchPaging(probe, trees.Whole, std::max(1, runs / 2));
    Shell("rm -rf " + ShellQuoted(trees.Root));
    return 0;
}

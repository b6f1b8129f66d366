// Time from program start until its window is idle, against the walk and a parallel libpng
// decode of the same tree in the same run; and the time to draw each page when paging
// through the list with Page Down. Run under an X server with a window manager:
//
//   tests/run-with-x.sh build/bench/idle_bench [RUNS]
//
// The trees: the whole Oxygen theme as one size folder (a link to it), and four hard-linked
// copies of it in one size folder. Each run starts the program (idle_probe, the program
// with an idle probe) in its own look and in the stock cells' reference look.
#include "png/core/png_decode.h"
#include "scan/core/walker.h"

#include <algorithm>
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

long long MonotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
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
    ScanIconFiles(sizeFolder, "png", true, true, entries);
    std::vector<DecodedImage> images(entries.size());
    std::atomic<size_t> next{0};
    auto decode = [&] {
        for (size_t i = next++; i < entries.size(); i = next++)
            DecodePngFile(entries[i].FolderPath + entries[i].FileName, images[i]);
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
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

// The program's start until idle in ms, or -1; rows and stable from its output.
double TimeToIdle(const std::string& probe, const std::string& base, bool reference, int& rows, bool& stable)
{
    std::vector<std::string> arguments{probe};
    if (reference)
        arguments.push_back("--reference");
    arguments.push_back(base);
    long long start = 0;
    std::string output = RunProbe(arguments, start);
    double idleNs = Field(output, "idle_ns");
    rows = static_cast<int>(Field(output, "rows"));
    stable = output.find("stable yes") != std::string::npos;
    return idleNs < 0 ? -1 : (idleNs - static_cast<double>(start)) / 1e6;
}

void BenchIdle(const std::string& probe, const std::string& label, const std::string& base, int runs)
{
    Figures baseline, ours, reference, ratio, referenceRatio;
    size_t files = 0;
    int rows = 0;
    bool stable = true;
    for (int run = 0; run < runs; ++run) {
        double walkAndDecode = Ms(TimeWalkAndDecode(base + "32x32/", files));
        int oursRows = 0, referenceRows = 0;
        bool oursStable = false, referenceStable = false;
        double oursMs = TimeToIdle(probe, base, false, oursRows, oursStable);
        double referenceMs = TimeToIdle(probe, base, true, referenceRows, referenceStable);
        if (oursMs < 0 || referenceMs < 0) {
            printf("  the program did not get idle\n");
            return;
        }
        rows = oursRows;
        stable = stable && oursStable && referenceStable && oursRows == referenceRows;
        baseline.Add(walkAndDecode);
        ours.Add(oursMs);
        reference.Add(referenceMs);
        ratio.Add(oursMs / walkAndDecode);
        referenceRatio.Add(referenceMs / walkAndDecode);
    }
    printf("%s: %zu files, %d rows, %d runs%s\n", label.c_str(), files, rows, runs,
           stable ? "" : " (WARNING: the row heights moved after idle, or the row counts differ)");
    PrintRange("walk + parallel decode (baseline)", baseline, "ms");
    PrintRange("start until idle", ours, "ms");
    PrintRange("start until idle, reference look", reference, "ms");
    printf("  %-34s median %8.2f x    range %.2f-%.2f (target <= 2.5)\n", "idle / baseline", ratio.Median(),
           ratio.Least(), ratio.Most());
    printf("  %-34s median %8.2f x    range %.2f-%.2f\n", "reference idle / baseline", referenceRatio.Median(),
           referenceRatio.Least(), referenceRatio.Most());
    // other work on the machine only adds, so the best runs are the least disturbed
    printf("  %-34s %.2f x, reference look %.2f x\n", "best idle / best baseline", ours.Least() / baseline.Least(),
           reference.Least() / baseline.Least());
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
    int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::string probe = GLIMMER_IDLE_PROBE;
    printf("cores: %u\n", std::max(1u, std::thread::hardware_concurrency()));
    if (!getenv("DISPLAY")) {
        printf("no X display: run under tests/run-with-x.sh\n");
        return 1;
    }
    Trees trees;
    if (!MakeTrees(trees)) {
        printf("could not build the trees from %s (package oxygen-icon-theme)\n", OxygenTree);
        return 1;
    }
    BenchIdle(probe, "whole Oxygen theme", trees.Whole, runs);
    BenchIdle(probe, "four copies of it", trees.Four, runs);
    BenchPaging(probe, trees.Whole, std::max(1, runs / 2));
    Shell("rm -rf " + ShellQuoted(trees.Root));
    return 0;
}

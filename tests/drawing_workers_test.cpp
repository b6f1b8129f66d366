// The drawing workers: the pool's answers, a worker that dies or passes its time limit, and
// the audit of a theme of drawings that end or stall the renderer, from the outside.
#include "sanitizer_build.h"
#include "svg/core/draw_pool.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string Svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";

std::string Filtered(const std::string& filter)
{
    return Svg + "width=\"48\" height=\"48\"><filter id=\"f\">" + filter +
           "</filter><rect width=\"48\" height=\"48\" filter=\"url(#f)\"/></svg>";
}

// Each input that ends librsvg 2.54 or keeps it busy for seconds to minutes, small.
std::string ConvolveOrder30()
{
    std::string kernel;
    for (int i = 0; i < 900; ++i)
        kernel += i ? " 1" : "1";
    return Filtered("<feConvolveMatrix order=\"30\" kernelMatrix=\"" + kernel + "\"/>");
}

std::string HugeText()
{
    return Svg + "width=\"48\" height=\"48\"><text font-size=\"1e7\">W</text></svg>";
}

std::string Turbulence()
{
    return Filtered("<feTurbulence baseFrequency=\"0.05\" numOctaves=\"1000000\"/>");
}

std::string SiblingRules()
{
    std::string text = Svg + "width=\"48\" height=\"48\"><style>";
    for (int i = 0; i < 100; ++i)
        text += "rect:nth-child(" + std::to_string(i % 7 + 2) + "n+1) ~ rect:not(.x" + std::to_string(i) + ") {fill:red}\n";
    text += "</style>";
    for (int i = 0; i < 19000; ++i)
        text += "<rect/>";
    return text + "</svg>";
}

std::string ManyBlurs()
{
    std::string text = Svg + "width=\"48\" height=\"48\"><filter id=\"b\"><feGaussianBlur stdDeviation=\"50\"/></filter>";
    for (int i = 0; i < 19000; ++i)
        text += "<rect width=\"48\" height=\"48\" filter=\"url(#b)\"/>";
    return text + "</svg>";
}

std::string LongEvenOddPath()
{
    std::mt19937 random(39);
    std::uniform_int_distribution<int> coordinate(0, 48);
    std::string path = "M 0 0";
    for (int i = 0; i < 50000; ++i)
        path += " L " + std::to_string(coordinate(random)) + " " + std::to_string(coordinate(random));
    return Svg + "width=\"48\" height=\"48\"><path fill-rule=\"evenodd\" d=\"" + path + " Z\"/></svg>";
}

std::string Utf7()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-svg xmlns=+ACI-http://www.w3.org/2000/svg+ACI- "
           "width=+ACI-48+ACI- height=+ACI-48+ACI-/+AD4-";
}

std::string Plain(int number)
{
    char colour[8];
    snprintf(colour, sizeof colour, "#%06x", number * 2654435 & 0xffffff);
    return Svg + "width=\"48\" height=\"48\"><rect x=\"4\" y=\"4\" width=\"40\" height=\"" +
           std::to_string(number % 40 + 1) + "\" fill=\"" + colour + "\"/></svg>";
}

void Draw(DrawPool& pool, const std::string& bytes, int side, bool pixels, DrawResult& result)
{
    DrawInPool(pool, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), side, side, pixels, result);
}

DrawPoolSettings OneWorker(double timeLimit)
{
    DrawPoolSettings settings;
    settings.Workers = 1;
    settings.TimeLimit = timeLimit;
    return settings;
}

TEST(DrawPool, DrawsAtTheSizeAskedAndGivesThePixels)
{
    DrawPool pool(OneWorker(60));
    DrawResult result;
    Draw(pool, Svg + "width=\"8\" height=\"4\"><rect width=\"4\" height=\"4\" fill=\"#ff0000\"/></svg>", 16, true,
         result);
    ASSERT_EQ(static_cast<int>(result.Outcome), static_cast<int>(DrawOutcome::Drawn)) << result.Reason;
    EXPECT_TRUE(result.Sized);
    EXPECT_EQ(result.Width, 8);
    EXPECT_EQ(result.Height, 4);
    ASSERT_EQ(result.DrawnWidth, 16);
    ASSERT_EQ(result.DrawnHeight, 16);
    ASSERT_EQ(result.Pixels.size(), 16u * 16 * 4);
    // 8 × 4 fitted into 16 × 16: 16 × 8 in the middle, its left half red, the rest clear
    const unsigned char* red = &result.Pixels[(6 * 16 + 2) * 4];
    EXPECT_EQ(std::vector<int>(red, red + 4), (std::vector<int>{255, 0, 0, 255}));
    const unsigned char* clear = &result.Pixels[(6 * 16 + 12) * 4];
    EXPECT_EQ(clear[3], 0);
    EXPECT_EQ(result.Pixels[(1 * 16 + 2) * 4 + 3], 0);

    Draw(pool, Svg + "width=\"2\" height=\"2000\"/>", 0, false, result);
    EXPECT_EQ(static_cast<int>(result.Outcome), static_cast<int>(DrawOutcome::Drawn));
    EXPECT_EQ(result.DrawnWidth, MinOwnSide);
    EXPECT_EQ(result.DrawnHeight, MaxOwnSide);
    EXPECT_TRUE(result.Pixels.empty());

    Draw(pool, Svg + "><g></svg>", 16, true, result);
    EXPECT_EQ(static_cast<int>(result.Outcome), static_cast<int>(DrawOutcome::NotLoaded));
    EXPECT_NE(result.Reason.find("XML parse error"), std::string::npos) << result.Reason;
    EXPECT_EQ(FiguresOf(pool).Started, 1u) << "one worker for all three";
}

// The pid of a child of parent once it has used more than seconds of processor time since
// it was first seen (its start-up, slow under a sanitizer, not counted); -1 when none has
// within a minute.
pid_t BusyChild(pid_t parent, double seconds)
{
    long ticks = sysconf(_SC_CLK_TCK);
    std::map<pid_t, double> firstSeen;
    for (int wait = 0; wait < 6000; ++wait) {
        std::vector<pid_t> pids;
        // a worker is the child of whichever thread of the parent started it
        DIR* tasks = opendir(("/proc/" + std::to_string(parent) + "/task").c_str());
        while (dirent* task = tasks ? readdir(tasks) : nullptr) {
            std::ifstream more("/proc/" + std::to_string(parent) + "/task/" + task->d_name + "/children");
            for (pid_t pid; more >> pid;)
                pids.push_back(pid);
        }
        if (tasks)
            closedir(tasks);
        for (pid_t pid : pids) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            size_t at = text.rfind(')');
            if (at == std::string::npos)
                continue;
            std::vector<std::string> fields;
            std::string field;
            for (size_t i = at + 2; i <= text.size(); ++i) {
                if (i == text.size() || text[i] == ' ') {
                    fields.push_back(field);
                    field.clear();
                } else {
                    field += text[i];
                }
            }
            // utime and stime, the 14th and 15th fields of the line
            if (fields.size() <= 13)
                continue;
            double used = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
            if (!firstSeen.count(pid))
                firstSeen[pid] = used;
            if (used - firstSeen[pid] > seconds)
                return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

TEST(DrawPool, AWorkerKilledMidDrawingIsReplaced)
{
    DrawPool pool(OneWorker(600));
    DrawResult stalled, next;
    Draw(pool, Plain(0), 48, false, next);   // the worker started and ready
    std::thread drawing([&] { Draw(pool, Turbulence(), 48, false, stalled); });
    pid_t worker = BusyChild(getpid(), 0.5);
    ASSERT_GT(worker, 0);
    kill(worker, SIGKILL);
    drawing.join();
    EXPECT_EQ(static_cast<int>(stalled.Outcome), static_cast<int>(DrawOutcome::Died));
    EXPECT_EQ(stalled.Reason, "the renderer failed (it ended by SIGKILL)");
    Draw(pool, Plain(1), 48, false, next);
    EXPECT_EQ(static_cast<int>(next.Outcome), static_cast<int>(DrawOutcome::Drawn)) << next.Reason;
    EXPECT_EQ(FiguresOf(pool).Started, 2u);
}

TEST(DrawPool, AWorkerPastItsLimitIsStoppedAndReplaced)
{
    DrawPool pool(OneWorker(0.5));
    DrawResult result;
    Draw(pool, Turbulence(), 48, true, result);
    EXPECT_EQ(static_cast<int>(result.Outcome), static_cast<int>(DrawOutcome::TimedOut));
    EXPECT_EQ(result.Reason, "drawing it passed 0.5 s, stopped");
    EXPECT_TRUE(result.Pixels.empty());
    Draw(pool, ConvolveOrder30(), 48, false, result);
    EXPECT_EQ(static_cast<int>(result.Outcome), static_cast<int>(DrawOutcome::Died));
    EXPECT_EQ(result.Reason, "the renderer failed (librsvg stopped: Data storage buffer dimension mismatch.)");
    Draw(pool, Plain(2), 48, true, result);
    EXPECT_EQ(static_cast<int>(result.Outcome), static_cast<int>(DrawOutcome::Drawn)) << result.Reason;
    EXPECT_EQ(result.Pixels.size(), 48u * 48 * 4);
    EXPECT_EQ(FiguresOf(pool).Started, 3u);
}

struct ProgramRun {
    int Status = -1;
    std::string Out;
    std::string Err;
    long PeakKiB = 0;          // the program's own
    long WorkersPeakKiB = 0;   // its drawing workers' together, as it says
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// glimmerbox --check folder with a time limit of seconds for each drawing; while it runs,
// during is called with its pid.
ProgramRun CheckWithProgram(const std::string& folder, const char* seconds,
                            const std::function<void(pid_t)>& during = nullptr)
{
    TempTree outputs;
    std::string out = outputs / "out", err = outputs / "err";
    pid_t child = fork();
    if (child == 0) {
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
            _exit(127);
        setenv("GLIMMERBOX_DRAW_SECONDS", seconds, 1);
        setenv("GLIMMERBOX_DRAW_FIGURES", "1", 1);
        execl(GLIMMER_BINARY, GLIMMER_BINARY, "--check", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (during)
        during(child);
    ProgramRun run;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
        run.Status = WEXITSTATUS(status);
    run.PeakKiB = usage.ru_maxrss;
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    size_t at = run.Err.find("drawing workers: ");
    size_t started = 0;
    if (at != std::string::npos)
        sscanf(run.Err.c_str() + at, "drawing workers: %zu started, %ld KiB", &started, &run.WorkersPeakKiB);
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The audit's time is bounded by the time limit: each hostile drawing costs at most that
// (here 2 s), so with the few workers a run the whole theme ends in seconds, not the hours
// these drawings take in GTK. Nothing here is timed: the limit alone ends them.
TEST(DrawingWorkers, HostileDrawingsEachGetAFindingAndTheRestItsReport)
{
    TempTree tree;
    struct Hostile {
        const char* name;
        std::string bytes;
        std::string line;   // KIND<TAB>PATH<TAB>DETAIL after the path's folder, its start
    };
    std::string folder = tree / "theme/48x48/apps/";
    const Hostile hostiles[] = {
        {"convolve.svg", ConvolveOrder30(),
         "damaged\t" + folder + "convolve.svg\tthe renderer failed (librsvg stopped: Data storage buffer dimension mismatch.)"},
        {"huge-text.svg", HugeText(), "damaged\t" + folder + "huge-text.svg\tthe renderer failed (librsvg stopped: "},
        {"sibling-rules.svg", SiblingRules(),
         "too-large\t" + folder + "sibling-rules.svg\ta style sheet of 100 selectors over 19002 elements, more than 100000 pairs"},
        {"turbulence.svg", Turbulence(), "damaged\t" + folder + "turbulence.svg\tdrawing it passed 2 s, stopped"},
        {"blurs.svg", ManyBlurs(), "damaged\t" + folder + "blurs.svg\tdrawing it passed 2 s, stopped"},
        {"evenodd.svg", LongEvenOddPath(), "damaged\t" + folder + "evenodd.svg\tdrawing it passed 2 s, stopped"},
        {"utf-7.svg", Utf7(),
         "too-large\t" + folder + "utf-7.svg\tdeclares the encoding UTF-7, in which its elements cannot be counted"},
    };
    for (const Hostile& hostile : hostiles)
        tree.File("theme/48x48/apps/" + std::string(hostile.name), hostile.bytes);
    for (int i = 0; i < 100; ++i)
        tree.File("theme/48x48/apps/plain-" + std::to_string(i) + ".svg", Plain(i));
    ProgramRun run = CheckWithProgram(tree / "theme", "2");
    EXPECT_EQ(run.Status, 1) << run.Err;
    std::vector<std::string> lines = Lines(run.Out);
    EXPECT_EQ(lines.size(), 7u) << run.Out;
    for (const Hostile& hostile : hostiles) {
        bool found = false;
        for (const std::string& line : lines)
            found = found || line.compare(0, hostile.line.size(), hostile.line) == 0;
        EXPECT_TRUE(found) << hostile.line << "\n" << run.Out;
    }
    EXPECT_EQ(run.Out.find("plain-"), std::string::npos) << "every plain drawing is clean";
    EXPECT_NE(run.Err.find("glimmerbox: 0 PNG files, 107 SVG files, 7 problems: 5 damaged, 2 too-large\n"),
              std::string::npos)
        << run.Err;
    long together = run.PeakKiB + run.WorkersPeakKiB;
    printf("[figure] hostile drawings: peak memory %ld MiB, the program's %ld MiB and its workers' %ld MiB\n",
           together / 1024, run.PeakKiB / 1024, run.WorkersPeakKiB / 1024);
    EXPECT_GT(run.WorkersPeakKiB, 0);
    // the program's own peak and the workers' each drawn at the peak of its latest drawing:
    // 169-199 MiB together on 15 cores, whose timing decides which drawings meet
#if !defined(GLIMMER_ASAN) && !defined(GLIMMER_TSAN)
    EXPECT_LT(together, 256L << 10);
#endif
}

TEST(DrawingWorkers, AWorkerKilledMidDrawingCostsOnlyItsFile)
{
    TempTree tree;
    std::string folder = tree / "theme/32x32/apps/";
    tree.File("theme/32x32/apps/turbulence.svg", Turbulence());
    for (int i = 0; i < 20; ++i)
        tree.File("theme/32x32/apps/plain-" + std::to_string(i) + ".svg", Plain(i));
    bool killed = false;
    ProgramRun run = CheckWithProgram(tree / "theme", "600", [&](pid_t program) {
        pid_t worker = BusyChild(program, 3);
        killed = worker > 0 && kill(worker, SIGKILL) == 0;
    });
    ASSERT_TRUE(killed);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(run.Out, "damaged\t" + folder + "turbulence.svg\tthe renderer failed (it ended by SIGKILL)\n");
    EXPECT_NE(run.Err.find("glimmerbox: 0 PNG files, 21 SVG files, 1 problem: 1 damaged\n"), std::string::npos)
        << run.Err;
}

} // namespace

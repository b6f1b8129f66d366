// Starts a command and watches it until it goes idle: prints the time from its start to the
// last moment it used the processor before a quiet spell, its peak memory, and the most
// open descriptors and threads seen. Used by bench/hostile-trees.sh.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Idle means no processor time used for this long.
constexpr double QuietSeconds = 2.0;
constexpr double GiveUpSeconds = 1800.0;

double Now()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Processor time of the threads alive now, in nanoseconds (exact, unlike the clock ticks of
// /proc/PID/stat); -1 once the process is gone. A thread that ends takes its time along,
// which shows as a change too.
long long ProcessorNanoseconds(pid_t pid)
{
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    long long total = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        long long onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu;
    }
    closedir(dir);
    return total;
}

long StatusField(pid_t pid, const char* name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + strlen(name));
    return -1;
}

int OpenDescriptors(pid_t pid)
{
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: idle_watch COMMAND [ARGUMENTS]\n");
        return 2;
    }
    double start = Now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    long long ticks = 0;
    double lastBusy = start;
    long peakKb = 0;
    int mostDescriptors = 0, mostThreads = 0;
    for (;;) {
        double now = Now();
        long long nowTicks = ProcessorNanoseconds(child);
        if (nowTicks < 0 || now - start > GiveUpSeconds)
            break;
        if (nowTicks != ticks) {
            ticks = nowTicks;
            lastBusy = now;
        }
        long hwm = StatusField(child, "VmHWM:");
        if (hwm > peakKb)
            peakKb = hwm;
        long threads = StatusField(child, "Threads:");
        if (threads > mostThreads)
            mostThreads = static_cast<int>(threads);
        int descriptors = OpenDescriptors(child);
        if (descriptors > mostDescriptors)
            mostDescriptors = descriptors;
        if (now - lastBusy > QuietSeconds)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    printf("idle after %.2f s, peak memory %.1f MiB, at most %d descriptors and %d threads seen\n",
           lastBusy - start, peakKb / 1024.0, mostDescriptors, mostThreads);
    return 0;
}

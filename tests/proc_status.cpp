// What the kernel tells of this process.
#include "proc_status.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <unistd.h>

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + strlen(field));
    return -1;
}

double IdleMillisecondsOfOwnCores()
{
    cpu_set_t own;
    if (sched_getaffinity(0, sizeof own, &own) != 0)
        return -1;
    std::ifstream stat("/proc/stat");
    std::string line;
    long long ticks = 0;
    while (std::getline(stat, line)) {
        // "cpuN user nice system idle iowait ...", the line "cpu " being all of them
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] == ' ')
            continue;
        std::istringstream fields(line.substr(3));
        int cpu = -1;
        long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0;
        if (fields >> cpu >> user >> nice >> system >> idle >> iowait && cpu >= 0 && cpu < CPU_SETSIZE &&
            CPU_ISSET(cpu, &own))
            ticks += idle + iowait;
    }
    long perSecond = sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? ticks * 1000.0 / static_cast<double>(perSecond) : -1;
}

// What the kernel tells of this process.
#include "proc_status.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + strlen(field));
    return -1;
}

// The clock of the benchmarks, and the audit timed in the benchmark's own process.
#pragma once
#include "audit/core/theme_check.h"

#include <chrono>
#include <cstdio>
#include <string>

inline double Now()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// RunThemeCheck on folder, its lines and its summary written to /dev/null.
inline double TimeCheck(const std::string& folder, int& status)
{
    FILE* out = fopen("/dev/null", "w");
    double start = Now();
    status = RunThemeCheck({folder}, out, out);
    double elapsed = Now() - start;
    fclose(out);
    return elapsed;
}

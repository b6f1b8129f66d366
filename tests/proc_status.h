// What the kernel tells of this process.
#pragma once

// A field of /proc/self/status such as "VmRSS:", in KiB; -1 when it is not there.
long StatusKilobytes(const char* field);

// How long the cores this process may run on have stood idle since boot (idle and waiting
// for I/O, as /proc/stat counts them), in milliseconds; -1 when it cannot be read.
double IdleMillisecondsOfOwnCores();

// What the kernel tells of this process.
#pragma once

// A field of /proc/self/status such as "VmRSS:", in KiB; -1 when it is not there.
long StatusKilobytes(const char* field);

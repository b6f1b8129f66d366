// What a drawing worker may do: its limits of memory and processor time, and the system
// calls it may make once it is set up.
#pragma once
#include <cstddef>

// The sanitizers' runtimes reserve terabytes of address space for their shadow memory and
// read /proc, start a symbolizer and trace the process to report: under them a worker runs
// without an address limit and without the filter.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLIMMER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GLIMMER_SANITIZED 1
#endif
#endif

// The worker's exit status when it made a system call its filter refuses.
constexpr int SandboxRefusedStatus = 125;

// Caps the worker's address space at addressLimit bytes and its processor time at
// cpuSeconds (SIGXCPU past it); closes every descriptor but the standard three.
void LimitDrawWorker(size_t addressLimit, double cpuSeconds);
// From here on the process may read its standard input, write its standard output and
// error, read statusFd and write clearRefsFd (its own /proc files, opened before), manage
// its memory and threads and end; opening a file fails, and any other system call ends it
// with SandboxRefusedStatus. False, with nothing changed, where the kernel has no seccomp
// filters.
bool EnterDrawSandbox(int statusFd, int clearRefsFd);

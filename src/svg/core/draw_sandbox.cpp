// What a drawing worker may do: its limits of memory and processor time, and its system calls.
#include "svg/core/draw_sandbox.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifndef GLIMMER_SANITIZED
namespace {

void OnRefusedCall(int, siginfo_t* info, void*)
{
    char text[80] = "glimmerbox draw worker: system call ";
    size_t at = strlen(text);
    int number = info->si_syscall;
    char digits[12];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < sizeof digits);
    while (count > 0)
        text[at++] = digits[--count];
    const char tail[] = " refused\n";
    memcpy(text + at, tail, sizeof tail - 1);
    at += sizeof tail - 1;
    ssize_t put = write(2, text, at);
    (void)put;
    _exit(SandboxRefusedStatus);
}

// What librsvg, cairo, Pango, GLib and the C and Rust runtimes do while a drawing is loaded
// and drawn into memory, once the fonts, the image loaders and the renderer's threads are
// set up (tools: strace -f of a worker over the installed themes).
const int AllowedCalls[] = {
    SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
    SCMP_SYS(madvise), SCMP_SYS(futex), SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity),
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(getrusage),
    SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getrandom), SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack), SCMP_SYS(tgkill),
    SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(lseek), SCMP_SYS(exit),
    SCMP_SYS(exit_group), SCMP_SYS(restart_syscall), SCMP_SYS(set_robust_list), SCMP_SYS(rseq),
};

// What opens or looks up a file by its name: refused, not fatal.
const int FileCalls[] = {
    SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(access), SCMP_SYS(faccessat),
    SCMP_SYS(faccessat2), SCMP_SYS(stat), SCMP_SYS(lstat), SCMP_SYS(statx), SCMP_SYS(readlink),
    SCMP_SYS(readlinkat),
};

} // namespace
#endif

void LimitDrawWorker(size_t addressLimit, double cpuSeconds)
{
    close_range(3, ~0u, 0);
    rlim_t seconds = cpuSeconds > 1 ? static_cast<rlim_t>(cpuSeconds) : 1;
    rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
#ifndef GLIMMER_SANITIZED
    rlimit address{addressLimit, addressLimit};
    setrlimit(RLIMIT_AS, &address);
#else
    (void)addressLimit;
#endif
}

bool EnterDrawSandbox(int statusFd, int clearRefsFd)
{
#ifdef GLIMMER_SANITIZED
    (void)statusFd;
    (void)clearRefsFd;
    return false;
#else
    struct sigaction action {};
    action.sa_sigaction = OnRefusedCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSYS, &action, nullptr);
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_TRAP);
    if (!filter)
        return false;
    bool built = true;
    for (int call : AllowedCalls)
        built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
    // its own three descriptors alone
    built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(read), 1, SCMP_A0(SCMP_CMP_EQ, 0)) == 0;
    built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, 1)) == 0;
    built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, 2)) == 0;
    built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(writev), 1, SCMP_A0(SCMP_CMP_EQ, 2)) == 0;
    if (statusFd >= 0)
        built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(pread64), 1,
                                          SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(statusFd))) == 0;
    if (clearRefsFd >= 0)
        built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1,
                                          SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(clearRefsFd))) == 0;
    // threads (Pango's and the renderer's own start some as they draw), not processes;
    // without clone3, whose flags a filter cannot read, the C library starts them by clone
    built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                                      SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0;
    built = built && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    built = built && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1,
                                      SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME)) == 0;
    // a font or a loader asked for after the start is not found, and the drawing goes on
    // without it
    for (int call : FileCalls)
        built = built && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0) == 0;
    // GLib's messages ask whether standard error is the journal's socket or a terminal
    built = built && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOTSOCK), SCMP_SYS(getpeername), 0) == 0;
    built = built && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 0) == 0;
    bool loaded = built && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return loaded;
#endif
}

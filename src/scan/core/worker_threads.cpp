// Every worker thread of the program is started here, by one rule for how many and at what
// priority.
#include "scan/core/worker_threads.h"

#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How far below the GUI thread a background thread runs: a tenth of its share where both
// wait for one core.
constexpr int BackgroundNiceness = 10;

void LowerThisThread()
{
    id_t thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    int niceness = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(niceness + BackgroundNiceness, 19));
}

std::function<void()> AtPriority(const std::function<void()>& work, ThreadPriority priority)
{
    if (priority == ThreadPriority::OfStarter)
        return work;
    return [work] {
        LowerThisThread();
        work();
    };
}

} // namespace

unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

unsigned WorkerThreadCount(size_t pieces, CoreShare share)
{
    unsigned threads = std::max(1u, UsableCores() / static_cast<unsigned>(share));
    return pieces < threads ? static_cast<unsigned>(pieces) : threads;
}

void WorkerThreads::Start(unsigned count, const std::function<void()>& work, ThreadPriority priority)
{
    std::function<void()> run = AtPriority(work, priority);
    Threads.reserve(Threads.size() + count);
    try {
        for (unsigned i = 0; i < count; ++i)
            Threads.emplace_back(run);
    } catch (const std::system_error&) {
        // the threads that did start still do all the work
    }
}

void WorkerThreads::Join()
{
    for (std::thread& thread : Threads)
        thread.join();
    Threads.clear();
}

bool StartLoneWorker(std::function<void()> work, ThreadPriority priority)
{
    try {
        std::thread(AtPriority(work, priority)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

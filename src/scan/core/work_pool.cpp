// Work over the indexes of a list on the usable cores, handed out a few at a time.
#include "scan/core/work_pool.h"

#include "scan/core/worker_threads.h"

#include <sched.h>
#include <system_error>
#include <thread>

namespace {

// Files differ widely in size; small chunks keep the cores evenly busy to the end.
constexpr size_t ChunkSize = 4;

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

unsigned ThreadsForChunks(size_t count, size_t chunkSize, unsigned threadCount)
{
    if (threadCount == 0)
        threadCount = UsableCores();
    size_t chunks = (count + chunkSize - 1) / chunkSize;
    return threadCount > chunks ? static_cast<unsigned>(chunks) : threadCount;
}

void TakeChunks(std::atomic<size_t>& nextChunk, size_t count, size_t chunkSize,
                const std::function<bool(size_t first, size_t end)>& work)
{
    for (;;) {
        size_t first = nextChunk.fetch_add(1, std::memory_order_relaxed) * chunkSize;
        if (first >= count)
            return;
        size_t end = first + chunkSize < count ? first + chunkSize : count;
        if (!work(first, end))
            return;
    }
}

void RunOnWorkers(size_t count, unsigned threadCount, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> nextChunk{0};
    auto takeAll = [&] {
        TakeChunks(nextChunk, count, ChunkSize, [&](size_t first, size_t end) {
            for (size_t i = first; i < end; ++i)
                work(i);
            return true;
        });
    };
    unsigned threads = ThreadsForChunks(count, ChunkSize, threadCount);
    WorkerThreads workers;
    // the threads that do start, and this one, share the rest
    workers.Start(threads > 1 ? threads - 1 : 0, takeAll);
    takeAll();
    workers.Join();
}

void RunAlongside(const std::function<void()>& side, const std::function<void()>& work)
{
    std::thread beside;
    try {
        beside = std::thread(side);
    } catch (const std::system_error&) {
        work();
        side();
        return;
    }
    work();
    beside.join();
}

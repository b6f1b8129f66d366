// Runs one procedure over the indexes of a list on all cores.
#include "audit/core/work_pool.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Files differ widely in size; small chunks keep the cores evenly busy to the end.
constexpr size_t ChunkSize = 4;

void TakeChunks(std::atomic<size_t>& nextChunk, size_t count, const std::function<void(size_t)>& work)
{
    for (;;) {
        size_t first = nextChunk.fetch_add(1, std::memory_order_relaxed) * ChunkSize;
        if (first >= count)
            return;
        size_t end = first + ChunkSize < count ? first + ChunkSize : count;
        for (size_t i = first; i < end; ++i)
            work(i);
    }
}

} // namespace

void RunOnWorkers(size_t count, unsigned threadCount, const std::function<void(size_t)>& work)
{
    if (threadCount == 0)
        threadCount = std::thread::hardware_concurrency();
    size_t chunks = (count + ChunkSize - 1) / ChunkSize;
    if (threadCount > chunks)
        threadCount = static_cast<unsigned>(chunks);
    std::atomic<size_t> nextChunk{0};
    std::vector<std::thread> workers;
    try {
        for (unsigned i = 1; i < threadCount; ++i)
            workers.emplace_back(TakeChunks, std::ref(nextChunk), count, std::cref(work));
    } catch (const std::system_error&) {
        // the threads that did start, and this one, share the rest
    }
    TakeChunks(nextChunk, count, work);
    for (std::thread& worker : workers)
        worker.join();
}

// Work over the indexes of a list on the usable cores, handed out a few at a time.
#include "scan/core/work_pool.h"

#include "scan/core/worker_threads.h"


namespace {

// Files differ widely in size; small chunks keep the cores evenly busy to the end.
constexpr size_t ChunkSize = 4;

} // namespace

unsigned ThreadsForChunks(size_t count, size_t chunkSize, unsigned threadCount)
{
    size_t chunks = (count + chunkSize - 1) / chunkSize;
    if (threadCount == 0)
        return WorkerThreadCount(chunks);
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
    WorkerThreads beside;
    beside.Start(1, side);
    bool started = beside.Count() == 1;
    work();
    beside.Join();
    // no thread could be started
    if (!started)
        side();
}

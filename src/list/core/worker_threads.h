// A set of worker threads that is joined, on every path, before it goes.
#pragma once
#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads() { Join(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts up to count threads that run work; fewer when the system refuses more.
    void Start(unsigned count, const std::function<void()>& work)
    {
        Threads.reserve(Threads.size() + count);
        try {
            for (unsigned i = 0; i < count; ++i)
                Threads.emplace_back(work);
        } catch (const std::system_error&) {
            // the threads that did start still do all the work
        }
    }

    // The one place the threads are joined; the owner first tells them to stop.
    void Join()
    {
        for (std::thread& thread : Threads)
            thread.join();
        Threads.clear();
    }

    size_t Count() const { return Threads.size(); }

private:
    std::vector<std::thread> Threads;
};

// work(i) for every i below count, in chunks of chunkSize taken in order by up to
// threadCount threads, the calling thread one of them; returns when all are done.
template <typename Work>
void ForEachInChunks(size_t count, size_t chunkSize, unsigned threadCount, const Work& work)
{
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t first = next.fetch_add(chunkSize); first < count; first = next.fetch_add(chunkSize))
            for (size_t i = first; i < count && i < first + chunkSize; ++i)
                work(i);
    };
    size_t chunks = (count + chunkSize - 1) / chunkSize;
    WorkerThreads workers;
    if (chunks > 1 && threadCount > 1)
        workers.Start(static_cast<unsigned>(std::min<size_t>(threadCount, chunks)) - 1, run);
    run();
    workers.Join();
}

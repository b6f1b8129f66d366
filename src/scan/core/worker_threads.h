// A set of worker threads that is joined, on every path, before it goes.
#pragma once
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

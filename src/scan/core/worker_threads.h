// Every worker thread of the program is started here, by one rule for how many and at what
// priority.
//
// How many: a job takes one thread per usable core, or a share of them when it runs beside
// a job that takes every core (the texts measured while the pictures decode); at least one,
// and never more than the job has pieces of work. The calling thread, where it works
// too, counts among them.
// Priority: a thread runs at the priority of the thread that starts it (Linux gives a new
// thread its starter's niceness), unless it is started Background: then it gives way to the
// GUI thread wherever the two wait for one core, and so does every thread it starts.
#pragma once
#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

enum class CoreShare : unsigned { Every = 1, Half = 2, Quarter = 4 };
enum class ThreadPriority { OfStarter, Background };

// The cores this process may run on (its CPU affinity, which taskset or a container
// narrows), at least 1.
unsigned UsableCores();
// The rule's count for a job of pieces pieces of work.
unsigned WorkerThreadCount(size_t pieces, CoreShare share = CoreShare::Every);

// A set of worker threads that is joined, on every path, before it goes.
class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads() { Join(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts up to count threads that run work; fewer when the system refuses more.
    void Start(unsigned count, const std::function<void()>& work,
               ThreadPriority priority = ThreadPriority::OfStarter);
    // The one place the threads are joined; the owner first tells them to stop.
    void Join();
    size_t Count() const { return Threads.size(); }

private:
    std::vector<std::thread> Threads;
};

// Starts one thread that nobody joins: it must own (or share) everything it touches, and
// ends on its own. False when the system refuses a thread; work has not run then.
bool StartLoneWorker(std::function<void()> work, ThreadPriority priority);

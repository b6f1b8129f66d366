// The index of names per size folder, built on a worker of its own while the sizes window
// waits for it, so that opening the window never waits on a walk of every size folder.
#pragma once
#include "scan/core/size_index.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SizeIndexWork {
    // set before the start, read only after
    std::string BaseFolder;
    std::vector<std::string> SizeFolders;
    bool Links = false;
    unsigned Generation = 0;
    SizeIndex Index;                  // the worker's until Done, then the GUI thread's
    std::atomic<bool> Done{false};
    std::mutex Lock;                  // with Finished, for a wait on Done
    std::condition_variable Finished;
};

// Builds work's index of the folders in the window's order (OrderSizeColumns) on a worker of
// its own, at the caller's priority (the user waits for it), that shares work, then calls
// done there (it must not block); with no thread to be had, on the calling thread. Whoever
// drops work last frees it, so a build that is no longer wanted runs out on its own.
void StartSizeIndexWork(const std::shared_ptr<SizeIndexWork>& work, std::function<void(SizeIndexWork&)> done);
// Waits at most most for work to be Done; whether it is.
bool WaitForSizeIndexWork(SizeIndexWork& work, std::chrono::microseconds most);

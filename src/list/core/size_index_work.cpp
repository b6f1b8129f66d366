// The index of names per size folder, built on a worker of its own while the sizes window
// waits for it, so that opening the window never waits on a walk of every size folder.
#include "list/core/size_index_work.h"

#include "list/core/size_column_order.h"
#include "scan/core/worker_threads.h"

namespace {

void BuildIndex(SizeIndexWork& work, const std::function<void(SizeIndexWork&)>& done)
{
    BuildSizeIndex(work.BaseFolder, OrderSizeColumns(work.BaseFolder, work.SizeFolders), work.Links, 0, work.Index);
    {
        std::lock_guard<std::mutex> hold(work.Lock);
        work.Done.store(true, std::memory_order_release);
    }
    work.Finished.notify_all();
    done(work);
}

} // namespace

void StartSizeIndexWork(const std::shared_ptr<SizeIndexWork>& work, std::function<void(SizeIndexWork&)> done)
{
    std::shared_ptr<SizeIndexWork> shared = work;
    if (!StartLoneWorker([shared, done] { BuildIndex(*shared, done); }, ThreadPriority::OfStarter))
        BuildIndex(*work, done);
}

bool WaitForSizeIndexWork(SizeIndexWork& work, std::chrono::microseconds most)
{
    std::unique_lock<std::mutex> hold(work.Lock);
    return work.Finished.wait_for(hold, most, [&] { return work.Done.load(std::memory_order_acquire); });
}

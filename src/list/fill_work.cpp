// The phase of a fill's work: the one place that moves it on and the one that waits for it.
#include "list/fill_work.h"

bool SameRequest(const FillRequest& a, const FillRequest& b)
{
    return a.Links == b.Links && a.BaseFolder == b.BaseFolder && a.SizeFolder == b.SizeFolder;
}

void AdvanceFill(FillWork& work, FillPhase phase)
{
    {
        std::lock_guard<std::mutex> hold(work.PhaseLock);
        if (work.Phase < phase)
            work.Phase = phase;
    }
    work.PhaseChanged.notify_all();
}

void NoteRowsReady(FillWork& work, size_t ready)
{
    {
        std::lock_guard<std::mutex> hold(work.PhaseLock);
        work.RowsReady.store(ready, std::memory_order_release);
    }
    work.PhaseChanged.notify_all();
}

void WaitForFill(FillWork& work, FillPhase phase, const std::function<bool()>& meanwhile)
{
    std::unique_lock<std::mutex> hold(work.PhaseLock);
    while (work.Phase < phase) {
        size_t ready = work.RowsReady.load(std::memory_order_acquire);
        bool busy = false;
        if (meanwhile) {
            hold.unlock();
            busy = meanwhile();
            hold.lock();
        }
        // rows that came while meanwhile ran sent their wake-up before this waits
        if (!busy && work.Phase < phase && ready == work.RowsReady.load(std::memory_order_acquire))
            work.PhaseChanged.wait(hold);
    }
}

bool FillReached(FillWork& work, FillPhase phase)
{
    std::lock_guard<std::mutex> hold(work.PhaseLock);
    return work.Phase >= phase;
}

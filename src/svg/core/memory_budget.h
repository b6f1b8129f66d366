// The memory that the SVG reader's threads share: what their buffers hold, and what the
// renderer holds while it loads.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>

struct MemoryBudget {
    const size_t Limit;
    std::mutex Lock;
    std::condition_variable Freed;
    size_t InUse = 0;   // guarded by Lock
};

// The buffers of one file (its bytes, inflated, and the outline's copies of its texts);
// taken first.
MemoryBudget& SvgBufferBudget();
// The renderer's share of what the drawing workers hold, taken while the file's buffers are
// held; never the other way round, so no thread waits for one while holding the other that
// someone is waiting for.
MemoryBudget& SvgLoadBudget();

// Waits until cost fits beside the shares in use (a share alone always fits), takes it, and
// gives it back when it ends.
struct BudgetShare {
    MemoryBudget& Budget;
    size_t Cost;
    BudgetShare(MemoryBudget& budget, size_t cost);
    ~BudgetShare();
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;
};

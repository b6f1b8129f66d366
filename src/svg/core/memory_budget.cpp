// The memory that the SVG reader's threads share: what their buffers hold, and what the
// renderer holds while it loads.
#include "svg/core/memory_budget.h"

#include "svg/core/svg_limits.h"

MemoryBudget& SvgBufferBudget()
{
    static MemoryBudget budget{BufferBudgetBytes, {}, {}, 0};
    return budget;
}

MemoryBudget& SvgLoadBudget()
{
    static MemoryBudget budget{LoadBudgetBytes, {}, {}, 0};
    return budget;
}

BudgetShare::BudgetShare(MemoryBudget& budget, size_t cost) : Budget(budget), Cost(cost)
{
    std::unique_lock<std::mutex> lock(Budget.Lock);
    Budget.Freed.wait(lock, [&] { return Budget.InUse == 0 || Budget.InUse + Cost <= Budget.Limit; });
    Budget.InUse += Cost;
}

BudgetShare::~BudgetShare()
{
    {
        std::lock_guard<std::mutex> lock(Budget.Lock);
        Budget.InUse -= Cost;
    }
    Budget.Freed.notify_all();
}

// The order of the icon list and of the size drop-down: names compared as strcasecmp does.
#include "list/core/sort_order.h"

#include "scan/core/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <strings.h>

bool FileNameLess(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

// Below this, one thread sorts faster than several start.
constexpr size_t EntriesPerPart = 4096;

// work(0) up to work(count - 1), each part on a thread of its own, this one among them.
void RunParts(size_t count, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    auto take = [&] {
        for (size_t part = next++; part < count; part = next++)
            work(part);
    };
    WorkerThreads threads;
    threads.Start(static_cast<unsigned>(count - 1), take);
    take();
    threads.Join();
}

// Stable: the parts are consecutive runs of the list, each sorted stably, and merging two
// neighbours keeps the left one's elements first among equals.
void SortInParts(std::vector<size_t>& order, const std::function<bool(size_t, size_t)>& less)
{
    size_t parts = WorkerThreadCount(order.size() / EntriesPerPart);
    if (parts < 2) {
        std::stable_sort(order.begin(), order.end(), less);
        return;
    }
    std::vector<size_t> bounds(parts + 1);
    for (size_t p = 0; p <= parts; ++p)
        bounds[p] = order.size() * p / parts;
    auto at = [&](size_t part) { return order.begin() + static_cast<std::ptrdiff_t>(bounds[std::min(part, parts)]); };
    RunParts(parts, [&](size_t p) { std::stable_sort(at(p), at(p + 1), less); });
    for (size_t width = 1; width < parts; width *= 2) {
        size_t pairs = (parts + 2 * width - 1) / (2 * width);
        RunParts(pairs, [&](size_t q) {
            size_t first = 2 * width * q;
            std::inplace_merge(at(first), at(first + width), at(first + 2 * width), less);
        });
    }
}

// Sorted by index, on several threads for a long list, and moved once, in the end.
template <typename Item, typename NameOf>
void SortByName(std::vector<Item>& items, NameOf nameOf)
{
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    SortInParts(order, [&](size_t a, size_t b) { return FileNameLess(nameOf(items[a]), nameOf(items[b])); });
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (size_t i : order)
        sorted.push_back(std::move(items[i]));
    items.swap(sorted);
}

} // namespace

void SortIconEntries(IconEntries& entries)
{
    SortByName(entries, [](const IconEntry& entry) -> const std::string& { return entry.FileName; });
}

void SortFolderNames(std::vector<std::string>& names)
{
    SortByName(names, [](const std::string& name) -> const std::string& { return name; });
}

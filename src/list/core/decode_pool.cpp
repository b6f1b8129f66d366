// Reads the pictures and link status of icon entries on a pool of worker threads.
#include "list/core/decode_pool.h"

#include "list/core/entry_reader.h"

#include <system_error>

namespace {

// Small enough that the first rows are ready almost at once, large enough that the
// shared counter and the wake-ups cost nothing next to the decoding.
constexpr size_t ChunkSize = 8;

void ReadEntry(const IconEntry& entry, bool linkStep, DecodedEntry& result)
{
    ReadIconEntry(entry, linkStep, result);
}

void MarkReady(DecodeRun& run, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
        run.Ready[i].store(true, std::memory_order_release);
    // Taking the lock orders this wake-up after a waiter's check of its flag.
    { std::lock_guard<std::mutex> hold(run.Lock); }
    run.SlotsReady.notify_all();
}

void ReadChunks(DecodeRun* run)
{
    size_t count = run->Results.size();
    for (;;) {
        size_t first = run->NextChunk.fetch_add(1, std::memory_order_relaxed) * ChunkSize;
        if (first >= count)
            return;
        size_t end = first + ChunkSize < count ? first + ChunkSize : count;
        for (size_t i = first; i < end; ++i)
            ReadEntry((*run->Entries)[i], run->LinkStep, run->Results[i]);
        MarkReady(*run, first, end);
    }
}

void StartWorkers(DecodeRun& run, unsigned threadCount)
{
    try {
        for (unsigned i = 0; i < threadCount; ++i)
            run.Workers.emplace_back(ReadChunks, &run);
    } catch (const std::system_error&) {
        // fewer workers than asked for still read everything
    }
}

} // namespace

unsigned DefaultDecodeThreads()
{
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

void StartDecodeRun(DecodeRun& run, const IconEntries& entries, bool linkStep,
                    unsigned threadCount)
{
    size_t count = entries.size();
    run.Entries = &entries;
    run.LinkStep = linkStep;
    run.Results.assign(count, DecodedEntry{});
    run.Ready.reset(new std::atomic<bool>[count]);
    for (size_t i = 0; i < count; ++i)
        run.Ready[i].store(false, std::memory_order_relaxed);
    run.NextChunk.store(0);
    if (threadCount == 0)
        threadCount = DefaultDecodeThreads();
    size_t chunks = (count + ChunkSize - 1) / ChunkSize;
    if (threadCount > chunks)
        threadCount = static_cast<unsigned>(chunks);
    StartWorkers(run, threadCount);
    if (run.Workers.empty())
        ReadChunks(&run);
}

DecodedEntry& WaitForDecodedEntry(DecodeRun& run, size_t index)
{
    if (!run.Ready[index].load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> hold(run.Lock);
        run.SlotsReady.wait(hold, [&] { return run.Ready[index].load(std::memory_order_acquire); });
    }
    return run.Results[index];
}

void FinishDecodeRun(DecodeRun& run)
{
    for (std::thread& worker : run.Workers)
        worker.join();
    run.Workers.clear();
    ReleaseDecodedEntries(run.Results);
    run.Ready.reset();
    run.Entries = nullptr;
}

void DecodeAllEntries(const IconEntries& entries, bool linkStep, unsigned threadCount,
                      std::vector<DecodedEntry>& results)
{
    DecodeRun run;
    StartDecodeRun(run, entries, linkStep, threadCount);
    for (std::thread& worker : run.Workers)
        worker.join();
    run.Workers.clear();
    results.swap(run.Results);
    FinishDecodeRun(run);
}

void ReleaseDecodedEntries(std::vector<DecodedEntry>& results)
{
    for (DecodedEntry& result : results)
        ReleaseDecodedImage(result.Image);
    results.clear();
}

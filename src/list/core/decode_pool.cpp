// Reads the pictures and link status of icon entries on a pool of worker threads.
#include "list/core/decode_pool.h"

#include "list/core/entry_reader.h"

namespace {

// Small enough that the first rows are ready almost at once, large enough that the
// shared counter and the wake-ups cost nothing next to the decoding.
constexpr size_t ChunkSize = 8;

} // namespace

DecodeRun::DecodeRun(const IconEntries& entries, bool linkStep, unsigned threadCount,
                     PixelKeeping keeping)
    : Entries(entries), LinkStep(linkStep), Keeping(keeping), Results(entries.size()),
      Ready(new std::atomic<bool>[entries.size()])
{
    size_t count = entries.size();
    for (size_t i = 0; i < count; ++i)
        Ready[i].store(false, std::memory_order_relaxed);
    if (threadCount == 0)
        threadCount = DefaultDecodeThreads();
    size_t chunks = (count + ChunkSize - 1) / ChunkSize;
    if (threadCount > chunks)
        threadCount = static_cast<unsigned>(chunks);
    Workers.Start(threadCount, [this] { ReadChunks(); });
    if (Workers.Count() == 0)
        ReadChunks();
}

DecodeRun::~DecodeRun()
{
    Stopping.store(true, std::memory_order_relaxed);
    Workers.Join();
    ReleaseDecodedEntries(Results);
}

void DecodeRun::MarkReady(size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
        Ready[i].store(true, std::memory_order_release);
    // Taking the lock orders this wake-up after a waiter's check of its flag.
    { std::lock_guard<std::mutex> hold(Lock); }
    SlotsReady.notify_all();
}

void DecodeRun::ReadChunks()
{
    size_t count = Results.size();
    while (!Stopping.load(std::memory_order_relaxed)) {
        size_t first = NextChunk.fetch_add(1, std::memory_order_relaxed) * ChunkSize;
        if (first >= count)
            return;
        size_t end = first + ChunkSize < count ? first + ChunkSize : count;
        for (size_t i = first; i < end; ++i)
            ReadIconEntry(Entries[i], LinkStep, Results[i], i < Keeping.Rows ? Keeping.Limit : 0);
        MarkReady(first, end);
    }
}

DecodedEntry& DecodeRun::WaitFor(size_t index)
{
    if (!Ready[index].load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> hold(Lock);
        SlotsReady.wait(hold, [&] { return Ready[index].load(std::memory_order_acquire); });
    }
    return Results[index];
}

void DecodeRun::TakeAll(std::vector<DecodedEntry>& results)
{
    for (size_t i = 0; i < Results.size(); ++i)
        WaitFor(i);
    // every slot is done, so the workers are leaving; none may still look at the slots
    Workers.Join();
    results.swap(Results);
    Results.clear();
}

unsigned DefaultDecodeThreads()
{
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

void DecodeAllEntries(const IconEntries& entries, bool linkStep, unsigned threadCount,
                      std::vector<DecodedEntry>& results, PixelKeeping keeping)
{
    DecodeRun run(entries, linkStep, threadCount, keeping);
    run.TakeAll(results);
}

void ReleaseDecodedEntries(std::vector<DecodedEntry>& results)
{
    for (DecodedEntry& result : results)
        ReleaseDecodedImage(result.Image);
    results.clear();
}

ListedPicture ListedPictureOf(const DecodedEntry& result)
{
    ListedPicture picture;
    // the fill decodes every file to its end, but keeps the pixels of few
    picture.Decoded = result.HasPicture();
    picture.Width = result.Image.Width;
    picture.Height = result.Image.Height;
    return picture;
}

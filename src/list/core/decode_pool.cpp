// Reads the pictures and link status of icon entries on a pool of worker threads.
#include "list/core/decode_pool.h"

#include "list/core/entry_reader.h"
#include "scan/core/work_pool.h"

namespace {

// Small enough that the first rows are ready almost at once, large enough that the
// shared counter and the wake-ups cost nothing next to the decoding.
constexpr size_t ChunkSize = 8;

} // namespace

DecodeRun::DecodeRun(const IconEntries& entries, bool linkStep, unsigned threadCount,
                     PixelKeeping keeping, const std::function<void(size_t)>* beforeEach,
                     std::vector<EntryStamp>* stamps)
    : Entries(entries), LinkStep(linkStep), Keeping(keeping), BeforeEach(beforeEach), Stamps(stamps),
      Results(entries.size()), Ready(new std::atomic<bool>[entries.size()])
{
    size_t count = entries.size();
    if (Stamps)
        Stamps->assign(count, EntryStamp());
    for (size_t i = 0; i < count; ++i)
        Ready[i].store(false, std::memory_order_relaxed);
    Workers.Start(ThreadsForChunks(count, ChunkSize, threadCount), [this] { ReadChunks(); });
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
    TakeChunks(NextChunk, Results.size(), ChunkSize, [this](size_t first, size_t end) {
        if (Stopping.load(std::memory_order_relaxed))
            return false;
        for (size_t i = first; i < end; ++i) {
            if (BeforeEach)
                (*BeforeEach)(i);
            ReadIconEntry(Entries[i], LinkStep, Results[i], i < Keeping.Rows ? Keeping.Limit : 0,
                          Stamps ? &(*Stamps)[i] : nullptr);
        }
        MarkReady(first, end);
        return true;
    });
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
    return UsableCores();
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

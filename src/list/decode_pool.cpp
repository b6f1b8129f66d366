// Reads the pictures and link status of icon entries on a pool of worker threads.
#include "list/decode_pool.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough that the first rows are ready almost at once, large enough that the
// shared counter and the wake-ups cost nothing next to the decoding.
constexpr size_t ChunkSize = 8;

// readlink gives the target's exact bytes; the link's size is only a first guess, since
// some file systems report 0.
std::string ReadLinkTarget(const std::string& path, size_t sizeGuess)
{
    std::string target(sizeGuess + 1, '\0');
    for (;;) {
        ssize_t length = readlink(path.c_str(), &target[0], target.size());
        if (length < 0)
            return std::string();
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// A file that vanished since the walk counts as a link whose target cannot be read.
void ReadLinkStatus(const std::string& path, DecodedEntry& result)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        result.IsLink = true;
        return;
    }
    if (!S_ISLNK(st.st_mode))
        return;
    result.IsLink = true;
    result.LinkTarget = ReadLinkTarget(path, static_cast<size_t>(st.st_size));
}

// The identity is taken before the decoding: a file rewritten while it is read is caught
// by the size check of whoever reads it again.
void ReadFileIdentity(const std::string& path, FileIdentity& identity)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return;
    identity.Device = st.st_dev;
    identity.Inode = st.st_ino;
    identity.Size = st.st_size;
    identity.ChangedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

void ReadEntry(const IconEntry& entry, bool linkStep, size_t keepLimit, DecodedEntry& result)
{
    std::string path = entry.FolderPath + entry.FileName;
    ReadFileIdentity(path, result.Identity);
    DecodePngFile(path, result.Image, keepLimit);
    if (linkStep)
        ReadLinkStatus(path, result);
}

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
            ReadEntry(Entries[i], LinkStep, i < Keeping.Rows ? Keeping.Limit : 0, Results[i]);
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

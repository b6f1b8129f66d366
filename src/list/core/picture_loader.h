// Decodes the pictures of the rows on screen again, on worker threads, into a pixel cache.
#pragma once
#include "list/core/decode_pool.h"
#include "list/core/pixel_cache.h"
#include "scan/core/worker_threads.h"
#include "scan/core/walker.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// What a row needs to draw its picture again: the file and what the first pass saw of it.
struct PictureSource {
    IconEntry Entry;
    FileStamp ReadStamp;
    int Width = 0;   // 0: the file gave no picture
    int Height = 0;
    bool HasAlpha = false;
};

class PictureLoader {
public:
    // wake is called on a worker thread when results are waiting for TakeDelivered and
    // none were waiting before; it must not block.
    PictureLoader(std::vector<PictureSource> sources, size_t budgetBytes, unsigned threadCount,
                  std::function<void()> wake);
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    const std::vector<PictureSource>& Sources() const { return RowSources; }
    PixelCache& Cache() { return Pictures; }
    // The rows first to last are on screen: they are protected in the cache, and those
    // whose pictures are not held are queued, followed by the rows around them, nearest
    // first. What was queued before and not yet begun is dropped.
    void Show(size_t first, size_t last);
    // The rows whose decoding ended since the last call: arrived now have their picture
    // in the cache; gone no longer match what the first pass saw and show no picture.
    void TakeDelivered(std::vector<size_t>& arrived, std::vector<size_t>& gone);

private:
    void Work();
    bool TakeRequest(std::unique_lock<std::mutex>& hold, size_t& row, size_t& bytes);
    bool Queueable(size_t row) const;
    size_t RowBytes(size_t row) const;
    size_t InFlightBytes(size_t row) const;
    void Load(size_t row);

    // read-only from the constructor on, by every thread
    const std::vector<PictureSource> RowSources;
    const std::function<void()> Wake;
    // the cache locks itself: the workers insert, the GUI thread finds and protects
    PixelCache Pictures;
    // everything below is under Lock, for the GUI thread and the workers alike
    mutable std::mutex Lock;
    std::condition_variable Changed;
    std::deque<size_t> Queue;
    std::vector<size_t> Loading;
    size_t LoadingBytes = 0;
    std::vector<size_t> Arrived;
    std::vector<size_t> NewlyGone;
    std::vector<size_t> Gone;   // never queued again
    bool WakeSent = false;
    bool Stopping = false;
    WorkerThreads Workers;   // last: its threads use everything above
};

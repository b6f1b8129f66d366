// Work over the indexes of a list on the usable cores, handed out a few at a time.
#pragma once
#include "scan/core/worker_threads.h"

#include <atomic>
#include <cstddef>
#include <functional>

// The threads worth starting for count indexes in chunks of chunkSize: threadCount (0: by
// the rule of WorkerThreadCount), but no more than there are chunks.
unsigned ThreadsForChunks(size_t count, size_t chunkSize, unsigned threadCount);
// The one loop of every worker: takes the next chunk of indexes [first, end) below count
// from nextChunk, shared by the workers, and calls work on it, until none are left or
// work returns false. Chunks are handed out in ascending order.
void TakeChunks(std::atomic<size_t>& nextChunk, size_t count, size_t chunkSize,
                const std::function<bool(size_t first, size_t end)>& work);

// Calls work(i) once for every i below count, on threadCount threads (0: one per usable
// core), the calling thread among them; returns when all calls have returned. When no
// thread can be started the calling thread does all of them.
void RunOnWorkers(size_t count, unsigned threadCount, const std::function<void(size_t)>& work);

// Runs side on a thread of its own while work runs on the calling thread; returns when
// both have. When no thread can be started, side runs after work.
void RunAlongside(const std::function<void()>& side, const std::function<void()>& work);

// Reads the pictures and link status of icon entries on a pool of worker threads.
#pragma once
#include "audit/core/row_findings.h"
#include "list/core/entry_stamps.h"
#include "png/core/png_decode.h"
#include "scan/core/worker_threads.h"
#include "scan/core/walker.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

struct DecodedEntry {
    DecodedImage Image;       // Width 0 when the file gave no picture; Pixels null also
                              // when the picture decoded but its pixels were not kept
    FileStamp ReadStamp;      // of the file the picture was read from, once it was open
    bool IsLink = false;      // only the link step sets it
    std::string LinkTarget;   // the link's own bytes; empty when unreadable
    bool HasPicture() const { return Image.Width > 0; }
};

// Which pictures of a run keep their pixels: those of the first Rows entries that need
// at most Limit bytes. The others are decoded to their end all the same, so that it is
// known whether they decode and how large they are.
struct PixelKeeping {
    size_t Rows = SIZE_MAX;
    size_t Limit = KeepAllPixels;
};

// One pass of the workers over a list of entries. The workers start with the run and
// take the entries in order, a few at a time; each result lands in the slot of its entry,
// so the caller consumes the slots in order while later ones are still being read. The
// run stops and joins its workers when it goes, also when an exception leaves the
// caller's scope, and frees every picture still held by a slot.
class DecodeRun {
public:
    // threadCount 0 means as many as ThreadsForChunks gives: one for each chunk of entries, at
    // most one for each usable core. entries must outlive the run. When no thread can be
    // started, the constructor reads everything itself. beforeEach, when given, is called with
    // each entry's index on the thread that reads it, just before the reading; it must outlive
    // the run. stamps, when given, is sized to the entries and receives each entry's stamp,
    // taken just before the entry is read; it must outlive the run, and a slot holds its stamp
    // once the slot is ready.
    DecodeRun(const IconEntries& entries, bool linkStep, unsigned threadCount,
              PixelKeeping keeping = PixelKeeping(),
              const std::function<void(size_t)>* beforeEach = nullptr,
              std::vector<EntryStamp>* stamps = nullptr);
    ~DecodeRun();
    DecodeRun(const DecodeRun&) = delete;
    DecodeRun& operator=(const DecodeRun&) = delete;

    size_t Count() const { return Results.size(); }
    size_t WorkerCount() const { return Workers.Count(); }
    // Blocks until slot index is complete. The caller may take the slot's pixels, leaving
    // Image.Pixels null.
    DecodedEntry& WaitFor(size_t index);
    // Waits for every slot and the workers, and hands all slots over; the caller
    // releases them.
    void TakeAll(std::vector<DecodedEntry>& results);

private:
    void ReadChunks();
    void MarkReady(size_t first, size_t end);

    const IconEntries& Entries;
    const bool LinkStep;
    const PixelKeeping Keeping;
    const std::function<void(size_t)>* BeforeEach;
    std::vector<EntryStamp>* Stamps;
    std::vector<DecodedEntry> Results;
    std::unique_ptr<std::atomic<bool>[]> Ready;
    std::atomic<size_t> NextChunk{0};
    std::atomic<bool> Stopping{false};
    std::mutex Lock;
    std::condition_variable SlotsReady;
    WorkerThreads Workers;   // last: its threads use everything above
};

// The cores the process may run on, at least 1.
unsigned DefaultDecodeThreads();

// Reads all entries at once; the caller releases the results.
void DecodeAllEntries(const IconEntries& entries, bool linkStep, unsigned threadCount,
                      std::vector<DecodedEntry>& results, PixelKeeping keeping = PixelKeeping());
void ReleaseDecodedEntries(std::vector<DecodedEntry>& results);
// What the audit of the rows needs to know of a decoded entry.
ListedPicture ListedPictureOf(const DecodedEntry& result);

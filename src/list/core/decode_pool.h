// Reads the pictures and link status of icon entries on a pool of worker threads.
#pragma once
#include "list/core/png_decode.h"
#include "scan/core/walker.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DecodedEntry {
    DecodedImage Image;       // Pixels null when the file gave no picture
    bool IsLink = false;      // only the link step sets it
    std::string LinkTarget;   // the link's own bytes; empty when unreadable
    FileIdentity Identity;    // the file the picture was read from
};

// One pass of the workers over a list of entries. Workers take the entries in order, a
// few at a time, and each result lands in the slot of its entry; Ready[i] is set once
// slot i is complete, so the caller can consume the slots in order while later ones are
// still being read.
struct DecodeRun {
    const IconEntries* Entries = nullptr;
    bool LinkStep = false;
    std::vector<DecodedEntry> Results;
    std::unique_ptr<std::atomic<bool>[]> Ready;
    std::atomic<size_t> NextChunk{0};
    std::mutex Lock;
    std::condition_variable SlotsReady;
    std::vector<std::thread> Workers;
};

// The number of hardware threads, at least 1.
unsigned DefaultDecodeThreads();
// threadCount 0 means DefaultDecodeThreads(). entries must outlive the run. When no
// thread can be started, the calling thread reads everything before this returns.
void StartDecodeRun(DecodeRun& run, const IconEntries& entries, bool linkStep,
                    unsigned threadCount);
// Blocks until slot index is complete. The caller may take the slot's pixels, leaving
// Image.Pixels null.
DecodedEntry& WaitForDecodedEntry(DecodeRun& run, size_t index);
// Joins the workers and frees every picture still held by a slot.
void FinishDecodeRun(DecodeRun& run);

// Reads all entries at once; the caller releases the results.
void DecodeAllEntries(const IconEntries& entries, bool linkStep, unsigned threadCount,
                      std::vector<DecodedEntry>& results);
void ReleaseDecodedEntries(std::vector<DecodedEntry>& results);

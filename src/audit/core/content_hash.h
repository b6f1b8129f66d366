// The keyed hash that sorts files of equal size into groups that may hold equal bytes.
#pragma once
#include <cstddef>
#include <cstdint>

// SipHash-2-4, fed in pieces of any length. Its key is drawn at random once per run, so
// that no tree can be made whose files of other bytes all share one hash: the byte
// comparison that follows the hash only meets files that are equal.
struct ContentHasher {
    uint64_t V[4];
    uint64_t Length = 0;          // bytes fed so far
    unsigned char Tail[8] = {};   // the bytes of an unfinished word
    explicit ContentHasher(const uint64_t key[2]);
    ContentHasher();              // with the run's own key
    void Add(const unsigned char* data, size_t size);
    uint64_t Finish() const;
};

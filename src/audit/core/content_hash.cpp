// The keyed hash that sorts files of equal size into groups that may hold equal bytes.
#include "audit/core/content_hash.h"

#include <random>

namespace {

uint64_t RotateLeft(uint64_t value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

void SipRound(uint64_t* v)
{
    v[0] += v[1]; v[1] = RotateLeft(v[1], 13); v[1] ^= v[0]; v[0] = RotateLeft(v[0], 32);
    v[2] += v[3]; v[3] = RotateLeft(v[3], 16); v[3] ^= v[2];
    v[0] += v[3]; v[3] = RotateLeft(v[3], 21); v[3] ^= v[0];
    v[2] += v[1]; v[1] = RotateLeft(v[1], 17); v[1] ^= v[2]; v[2] = RotateLeft(v[2], 32);
}

void AddWord(uint64_t* v, uint64_t word)
{
    v[3] ^= word;
    SipRound(v);
    SipRound(v);
    v[0] ^= word;
}

uint64_t LittleEndianWord(const unsigned char* bytes)
{
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = word << 8 | bytes[i];
    return word;
}

struct RunKey {
    uint64_t Words[2];
    RunKey()
    {
        std::random_device random;
        for (uint64_t& word : Words)
            word = static_cast<uint64_t>(random()) << 32 ^ random();
    }
};

} // namespace

ContentHasher::ContentHasher(const uint64_t key[2])
{
    V[0] = key[0] ^ 0x736f6d6570736575ull;
    V[1] = key[1] ^ 0x646f72616e646f6dull;
    V[2] = key[0] ^ 0x6c7967656e657261ull;
    V[3] = key[1] ^ 0x7465646279746573ull;
}

ContentHasher::ContentHasher() : ContentHasher([] {
    static const RunKey key;
    return key.Words;
}())
{
}

void ContentHasher::Add(const unsigned char* data, size_t size)
{
    size_t pending = Length % 8;
    Length += size;
    while (pending > 0 && size > 0) {
        Tail[pending++] = *data++;
        --size;
        if (pending == 8) {
            AddWord(V, LittleEndianWord(Tail));
            pending = 0;
        }
    }
    for (; size >= 8; data += 8, size -= 8)
        AddWord(V, LittleEndianWord(data));
    for (size_t i = 0; i < size; ++i)
        Tail[i] = data[i];
}

uint64_t ContentHasher::Finish() const
{
    uint64_t v[4] = {V[0], V[1], V[2], V[3]};
    uint64_t last = Length << 56;
    for (size_t i = 0; i < Length % 8; ++i)
        last |= static_cast<uint64_t>(Tail[i]) << (8 * i);
    AddWord(v, last);
    v[2] ^= 0xff;
    for (int i = 0; i < 4; ++i)
        SipRound(v);
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

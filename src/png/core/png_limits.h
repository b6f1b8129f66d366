// The bounds of the PNG reader: what a picture may be, and what reading one file may cost.
#pragma once
#include <cstddef>

// Pictures declared larger than this in either direction are refused.
constexpr int MaxPictureSide = 4096;

// Files up to this size are read whole and decoded from memory: on an icon theme that
// takes about 40 % less time for the reading than stdio does. Larger files, which only
// odd data reaches, are streamed so that a huge file never takes its size in memory:
// every reading thread may hold one such buffer, so it bounds their memory together.
constexpr size_t WholeReadLimit = 1u << 20;
constexpr size_t StreamBufferSize = 64u << 10;

// Every chunk the reader keeps (PLTE, tRNS) is small; nothing else may allocate beyond it.
constexpr size_t ChunkMallocMax = 1u << 20;

// The largest picture allowed, 4096 x 4096 pixels of 16-bit RGBA, takes 134 MB of pixel
// rows, each with its filter byte; stored without compression in small IDAT chunks it
// needs less than 135 MB of file. Reading more than this from one file, or passing more
// chunks than such a picture's IDATs in 2 KiB pieces, is given up.
constexpr unsigned long long MaxFileBytesRead = 136ull << 20;
constexpr unsigned long MaxChunks = 1ul << 16;

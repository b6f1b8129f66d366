// What libpng reads of a PNG file: the chunks a picture needs, whole, and nothing of the rest.
#pragma once
#include <png.h>

#include <cstddef>

constexpr size_t PngSignatureSize = 8;
constexpr size_t ChunkHeaderSize = 8;   // length and type; the CRC follows the data

// The bytes after the signature, from memory or from a file through a buffer. Chunks the
// picture does not need are passed over without being read (a seek in a file), so that a
// chunk of gigabytes stored as a hole costs nothing.
struct PngSource {
    const unsigned char* Data = nullptr;   // the bytes at hand: the whole file, or the buffer
    size_t Size = 0;
    size_t Offset = 0;
    int Fd = -1;                           // -1 when Data holds the whole file
    unsigned char* Buffer = nullptr;       // the stream buffer, with Fd
    unsigned long long FileBytesRead = 0;
    unsigned long long BytesPassedOver = 0;
    unsigned long Chunks = 0;
    unsigned char Header[ChunkHeaderSize] = {};
    size_t HeaderLeft = 0;                 // bytes of Header still to hand over
    unsigned long long ChunkLeft = 0;      // bytes of the current chunk's data and CRC still to hand over
};

// data holds the whole file, signature included.
PngSource MemorySource(const unsigned char* data, size_t size);
// fd is positioned after the signature, which took signatureBytes of reading.
PngSource StreamSource(int fd, unsigned char* buffer, size_t signatureBytes);
// Whether the file's bytes go on past where any picture's data could end.
bool PassedAnyPicture(const PngSource& source);

// libpng's read function, with the source as its io pointer. The source's own failures go
// through png_error with the reason as message: "truncated", "more data than any picture
// needs", "more chunks than any picture needs".
void ReadNeededChunks(png_structp png, png_bytep out, size_t length);

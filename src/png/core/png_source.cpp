// What libpng reads of a PNG file: the chunks a picture needs, whole, and nothing of the rest.
#include "png/core/png_source.h"

#include "png/core/png_limits.h"
#include "png/core/read_up_to.h"

#include <cstring>
#include <unistd.h>

namespace {

const char* const TooMuchData = "more data than any picture needs";

bool Refill(PngSource& source)
{
    if (source.Fd < 0 || source.FileBytesRead >= MaxFileBytesRead)
        return false;
    ssize_t got = ReadUpTo(source.Fd, source.Buffer, StreamBufferSize);
    source.Size = got > 0 ? static_cast<size_t>(got) : 0;
    source.Offset = 0;
    source.FileBytesRead += source.Size;
    return got > 0;
}

void TakeBytes(png_structp png, PngSource& source, unsigned char* out, size_t length)
{
    while (length > 0) {
        if (source.Offset == source.Size && !Refill(source))
            png_error(png, source.FileBytesRead >= MaxFileBytesRead ? TooMuchData : "truncated");
        size_t part = source.Size - source.Offset;
        if (part > length)
            part = length;
        memcpy(out, source.Data + source.Offset, part);
        source.Offset += part;
        out += part;
        length -= part;
    }
}

void SkipBytes(png_structp png, PngSource& source, unsigned long long length)
{
    size_t atHand = source.Size - source.Offset;
    source.BytesPassedOver += length;
    if (length <= atHand) {
        source.Offset += static_cast<size_t>(length);
        return;
    }
    if (source.Fd < 0)
        png_error(png, "truncated");
    source.Offset = source.Size = 0;
    if (lseek(source.Fd, static_cast<off_t>(length - atHand), SEEK_CUR) < 0)
        png_error(png, "truncated");
}

unsigned long ChunkLength(const unsigned char* header)
{
    return static_cast<unsigned long>(header[0]) << 24 | static_cast<unsigned long>(header[1]) << 16 |
           static_cast<unsigned long>(header[2]) << 8 | header[3];
}

bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Passed over are only well-formed ancillary chunks other than tRNS, the one that changes
// the pixels: libpng would drop them unread anyway. Everything else goes to libpng, which
// keeps the critical chunks and refuses a type that is not four letters.
bool IsPassedOver(const unsigned char* type)
{
    bool wellFormed = IsLetter(type[0]) && IsLetter(type[1]) && IsLetter(type[2]) && IsLetter(type[3]);
    return wellFormed && (type[0] & 0x20) != 0 && memcmp(type, "tRNS", 4) != 0;
}

// Moves to the next chunk libpng is to see and holds its header ready to be handed over.
void NextNeededChunk(png_structp png, PngSource& source)
{
    for (;;) {
        if (++source.Chunks > MaxChunks)
            png_error(png, "more chunks than any picture needs");
        TakeBytes(png, source, source.Header, ChunkHeaderSize);
        unsigned long length = ChunkLength(source.Header);
        if (length > PNG_UINT_31_MAX)
            png_error(png, "bad chunk length");
        if (!IsPassedOver(source.Header + 4)) {
            source.HeaderLeft = ChunkHeaderSize;
            source.ChunkLeft = length + 4ull;
            return;
        }
        SkipBytes(png, source, length + 4ull);
    }
}

} // namespace

PngSource MemorySource(const unsigned char* data, size_t size)
{
    PngSource source;
    source.Data = data;
    source.Size = size;
    source.Offset = PngSignatureSize;
    return source;
}

PngSource StreamSource(int fd, unsigned char* buffer, size_t signatureBytes)
{
    PngSource source;
    source.Data = source.Buffer = buffer;
    source.Fd = fd;
    source.FileBytesRead = signatureBytes;
    return source;
}

bool PassedAnyPicture(const PngSource& source)
{
    return source.FileBytesRead + source.BytesPassedOver > MaxFileBytesRead;
}

// libpng reads a chunk as its header, its data in pieces and its CRC, never across the
// end of a chunk; the source still copes with any split.
void ReadNeededChunks(png_structp png, png_bytep out, size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    while (length > 0) {
        if (source->HeaderLeft == 0 && source->ChunkLeft == 0)
            NextNeededChunk(png, *source);
        size_t part;
        if (source->HeaderLeft > 0) {
            part = length < source->HeaderLeft ? length : source->HeaderLeft;
            memcpy(out, source->Header + ChunkHeaderSize - source->HeaderLeft, part);
            source->HeaderLeft -= part;
        } else {
            part = length < source->ChunkLeft ? length : static_cast<size_t>(source->ChunkLeft);
            TakeBytes(png, *source, out, part);
            source->ChunkLeft -= part;
        }
        out += part;
        length -= part;
    }
}

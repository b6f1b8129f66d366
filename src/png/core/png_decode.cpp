// PNG decoding with libpng into plain 8-bit RGB or RGBA buffers, silent on every error.
#include "png/core/png_decode.h"

#include <png.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files up to this size are read whole and decoded from memory: on an icon theme that
// takes about 40 % less time for the reading than stdio does. Larger files, which only
// odd data reaches, are streamed so that a huge file never takes its size in memory:
// every decoding thread may hold one such buffer, so it bounds their memory together.
constexpr size_t WholeReadLimit = 1u << 20;
constexpr size_t StreamBufferSize = 64u << 10;
// Every chunk this decoder keeps (PLTE, tRNS) is small; nothing else may allocate beyond it.
constexpr png_alloc_size_t ChunkMallocMax = 1u << 20;
constexpr size_t SignatureSize = 8;
constexpr size_t ChunkHeaderSize = 8;   // length and type; the CRC follows the data
// The largest picture allowed, 4096 x 4096 pixels of 16-bit RGBA, takes 134 MB of pixel
// rows, each with its filter byte; stored without compression in small IDAT chunks it
// needs less than 135 MB of file. Reading more than this from one file, or passing more
// chunks than such a picture's IDATs in 2 KiB pieces, is given up.
constexpr unsigned long long MaxFileBytesRead = 136ull << 20;
constexpr unsigned long MaxChunks = 1ul << 16;

// What libpng reads: the needed chunks whole, and nothing of the others, which are passed
// over without being read (a seek in a file), so that a chunk of gigabytes stored as a
// hole costs nothing.
struct PngSource {
    const unsigned char* Data;    // the bytes at hand: the whole file, or the stream buffer
    size_t Size;
    size_t Offset;
    int Fd;                       // -1 when Data holds the whole file
    unsigned char* Buffer;        // the stream buffer, with Fd
    unsigned long long FileBytesRead;
    unsigned long Chunks;
    unsigned char Header[ChunkHeaderSize];
    size_t HeaderLeft;            // bytes of Header still to hand over
    unsigned long long ChunkLeft; // bytes of the current chunk's data and CRC still to hand over
};

PngSource MemorySource(const unsigned char* data, size_t size)
{
    return PngSource{data, size, SignatureSize, -1, nullptr, 0, 0, {}, 0, 0};
}

PngSource StreamSource(int fd, unsigned char* buffer)
{
    return PngSource{buffer, 0, 0, fd, buffer, 0, 0, {}, 0, 0};
}

struct DecodeContext {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    unsigned char* Pixels = nullptr;
    unsigned char* ScratchRow = nullptr;   // every row lands here when the pixels are not kept
    size_t KeepLimit = KeepAllPixels;
    int Passes = 1;
    bool ReadingRows = false;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// libpng turns benign errors into warnings. Outside the pixel rows (a bad CRC in an
// ancillary chunk, a misplaced tRNS) they follow libpng's default: the chunk is dropped
// and the picture kept. While the rows are read (the zlib checksum after the last row,
// surplus image data) they mean damaged pixel data, and a damaged picture is dropped
// whole, as on any other error, rather than shown in part.
void OnPngWarning(png_structp png, png_const_charp)
{
    const DecodeContext* context = static_cast<const DecodeContext*>(png_get_error_ptr(png));
    if (context->ReadingRows)
        png_longjmp(png, 1);
}

bool Refill(PngSource& source)
{
    if (source.Fd < 0 || source.FileBytesRead >= MaxFileBytesRead)
        return false;
    ssize_t got;
    do
        got = read(source.Fd, source.Buffer, StreamBufferSize);
    while (got < 0 && errno == EINTR);
    source.Size = got > 0 ? static_cast<size_t>(got) : 0;
    source.Offset = 0;
    source.FileBytesRead += source.Size;
    return got > 0;
}

bool TakeBytes(PngSource& source, unsigned char* out, size_t length)
{
    while (length > 0) {
        if (source.Offset == source.Size && !Refill(source))
            return false;
        size_t part = source.Size - source.Offset;
        if (part > length)
            part = length;
        memcpy(out, source.Data + source.Offset, part);
        source.Offset += part;
        out += part;
        length -= part;
    }
    return true;
}

bool SkipBytes(PngSource& source, unsigned long long length)
{
    size_t atHand = source.Size - source.Offset;
    if (length <= atHand) {
        source.Offset += static_cast<size_t>(length);
        return true;
    }
    if (source.Fd < 0)
        return false;
    source.Offset = source.Size = 0;
    return lseek(source.Fd, static_cast<off_t>(length - atHand), SEEK_CUR) >= 0;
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
        if (++source.Chunks > MaxChunks || !TakeBytes(source, source.Header, ChunkHeaderSize))
            png_error(png, "too many chunks or truncated");
        unsigned long length = ChunkLength(source.Header);
        if (length > PNG_UINT_31_MAX)
            png_error(png, "bad chunk length");
        if (!IsPassedOver(source.Header + 4)) {
            source.HeaderLeft = ChunkHeaderSize;
            source.ChunkLeft = length + 4ull;
            return;
        }
        if (!SkipBytes(source, length + 4ull))
            png_error(png, "truncated");
    }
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
            if (!TakeBytes(*source, out, part))
                png_error(png, "truncated");
            source->ChunkLeft -= part;
        }
        out += part;
        length -= part;
    }
}

void LimitResources(png_structp png)
{
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    png_set_chunk_malloc_max(png, ChunkMallocMax);
    // Only IHDR, PLTE, tRNS, IDAT and IEND are needed for the pixels; skipping the rest
    // saves the work (no iCCP profile inflated and checked) and every warning about them.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

// All transformations, the interlace handling included, must be asked for before
// png_read_update_info.
void RequestRgb8(DecodeContext& context)
{
    png_set_expand(context.Png);
    png_set_strip_16(context.Png);
    png_set_gray_to_rgb(context.Png);
    context.Passes = png_set_interlace_handling(context.Png);
}

void ReadHeader(DecodeContext& context, DecodedImage& image)
{
    png_set_sig_bytes(context.Png, SignatureSize);
    png_read_info(context.Png, context.Info);
    RequestRgb8(context);
    png_read_update_info(context.Png, context.Info);
    image.Width = static_cast<int>(png_get_image_width(context.Png, context.Info));
    image.Height = static_cast<int>(png_get_image_height(context.Png, context.Info));
    image.HasAlpha = png_get_channels(context.Png, context.Info) == 4;
    size_t rowBytes = png_get_rowbytes(context.Png, context.Info);
    image.RowStride = static_cast<int>((rowBytes + 3) & ~size_t{3});
}

void ReadRows(DecodeContext& context, const DecodedImage& image)
{
    size_t stride = static_cast<size_t>(image.RowStride);
    size_t bytes = stride * static_cast<size_t>(image.Height);
    bool keep = bytes <= context.KeepLimit;
    unsigned char* rows = static_cast<unsigned char*>(malloc(keep ? bytes : stride));
    if (!rows)
        png_error(context.Png, "out of memory");
    (keep ? context.Pixels : context.ScratchRow) = rows;
    context.ReadingRows = true;
    for (int pass = 0; pass < context.Passes; ++pass)
        for (int y = 0; y < image.Height; ++y)
            png_read_row(context.Png, keep ? rows + stride * static_cast<size_t>(y) : rows, nullptr);
    context.ReadingRows = false;
}

// Every libpng error lands back here through longjmp; nothing with a destructor lives
// in this frame or in the frames it calls.
bool RunDecode(DecodeContext& context, DecodedImage& image)
{
    if (setjmp(png_jmpbuf(context.Png)))
        return false;
    ReadHeader(context, image);
    ReadRows(context, image);
    // Reading on to IEND refuses a file cut short after its last pixel row.
    png_read_end(context.Png, nullptr);
    return true;
}

bool HasSignature(const unsigned char* data, size_t size)
{
    return size >= SignatureSize && png_sig_cmp(data, 0, SignatureSize) == 0;
}

// source feeds libpng the chunks after the signature.
bool DecodeFrom(PngSource& source, DecodedImage& image, size_t keepLimit)
{
    image = DecodedImage{};
    DecodeContext context;
    context.KeepLimit = keepLimit;
    context.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!context.Png)
        return false;
    context.Info = png_create_info_struct(context.Png);
    bool decoded = false;
    if (context.Info) {
        LimitResources(context.Png);
        png_set_read_fn(context.Png, &source, ReadNeededChunks);
        decoded = RunDecode(context, image);
    }
    png_destroy_read_struct(&context.Png, &context.Info, nullptr);
    free(context.ScratchRow);
    if (decoded) {
        image.Pixels = context.Pixels;
    } else {
        free(context.Pixels);
        image = DecodedImage{};
    }
    return decoded;
}

bool ReadAll(int fd, unsigned char* buffer, size_t size, size_t& got)
{
    got = 0;
    while (got < size) {
        ssize_t part = read(fd, buffer + got, size - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            break;
        got += static_cast<size_t>(part);
    }
    return got > 0;
}

bool DecodeWholeFile(int fd, size_t size, DecodedImage& image, size_t keepLimit)
{
    unsigned char* data = static_cast<unsigned char*>(malloc(size));
    if (!data)
        return false;
    size_t got = 0;
    bool decoded = ReadAll(fd, data, size, got) && DecodePngBytes(data, got, image, keepLimit);
    free(data);
    return decoded;
}

bool DecodeStreamedFile(int fd, DecodedImage& image, size_t keepLimit)
{
    unsigned char signature[SignatureSize];
    size_t got = 0;
    if (!ReadAll(fd, signature, SignatureSize, got) || !HasSignature(signature, got))
        return false;
    unsigned char* buffer = static_cast<unsigned char*>(malloc(StreamBufferSize));
    if (!buffer)
        return false;
    PngSource source = StreamSource(fd, buffer);
    source.FileBytesRead = got;
    bool decoded = DecodeFrom(source, image, keepLimit);
    free(buffer);
    return decoded;
}

} // namespace

bool DecodePngBytes(const unsigned char* data, size_t size, DecodedImage& image, size_t keepLimit)
{
    image = DecodedImage{};
    if (!HasSignature(data, size))
        return false;
    PngSource source = MemorySource(data, size);
    return DecodeFrom(source, image, keepLimit);
}

bool SameFileIdentity(const FileIdentity& a, const FileIdentity& b)
{
    return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
           a.ModifiedSeconds == b.ModifiedSeconds && a.ModifiedNanoseconds == b.ModifiedNanoseconds;
}

bool DecodePngFileAt(int folderFd, const std::string& name, DecodedImage& image,
                     FileIdentity& identity, size_t keepLimit)
{
    image = DecodedImage{};
    identity = FileIdentity{};
    // The type is checked before the open, so a fifo, a socket or a device is never opened;
    // O_NONBLOCK and O_NOCTTY only guard the moment in which the name could be swapped.
    struct stat looked;
    if (fstatat(folderFd, name.c_str(), &looked, 0) != 0 || !S_ISREG(looked.st_mode) || looked.st_size <= 0)
        return false;
    int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat opened;
    bool decoded = false;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == looked.st_dev &&
        opened.st_ino == looked.st_ino) {
        identity = FileIdentity{opened.st_dev, opened.st_ino, opened.st_size,
                                static_cast<long long>(opened.st_mtim.tv_sec), opened.st_mtim.tv_nsec};
        size_t size = static_cast<size_t>(opened.st_size);
        decoded = size > 0 && (size <= WholeReadLimit ? DecodeWholeFile(fd, size, image, keepLimit)
                                                      : DecodeStreamedFile(fd, image, keepLimit));
    }
    close(fd);
    return decoded;
}

bool DecodePngFile(const std::string& path, DecodedImage& image, size_t keepLimit)
{
    FileIdentity identity;
    return DecodePngFileAt(AT_FDCWD, path, image, identity, keepLimit);
}

void ReleaseDecodedImage(DecodedImage& image)
{
    free(image.Pixels);
    image = DecodedImage{};
}

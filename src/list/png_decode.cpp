// PNG decoding with libpng into plain 8-bit RGB or RGBA buffers, silent on every error.
#include "list/png_decode.h"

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

struct MemorySource {
    const unsigned char* Data;
    size_t Size;
    size_t Offset;
};

struct StreamSource {
    int Fd;
    unsigned char* Buffer;
    size_t Filled;
    size_t Offset;
};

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

void ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    MemorySource* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > source->Size - source->Offset)
        png_error(png, "truncated");
    memcpy(out, source->Data + source->Offset, length);
    source->Offset += length;
}

bool RefillStream(StreamSource& source)
{
    ssize_t got;
    do
        got = read(source.Fd, source.Buffer, StreamBufferSize);
    while (got < 0 && errno == EINTR);
    source.Filled = got > 0 ? static_cast<size_t>(got) : 0;
    source.Offset = 0;
    return got > 0;
}

void ReadFromStream(png_structp png, png_bytep out, size_t length)
{
    StreamSource* source = static_cast<StreamSource*>(png_get_io_ptr(png));
    while (length > 0) {
        if (source->Offset == source->Filled && !RefillStream(*source))
            png_error(png, "truncated");
        size_t part = source->Filled - source->Offset;
        if (part > length)
            part = length;
        memcpy(out, source->Buffer + source->Offset, part);
        source->Offset += part;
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

// source and reader feed libpng the bytes after the signature.
bool DecodeFrom(void* source, png_rw_ptr reader, DecodedImage& image, size_t keepLimit)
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
        png_set_read_fn(context.Png, source, reader);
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
    StreamSource source{fd, static_cast<unsigned char*>(malloc(StreamBufferSize)), 0, 0};
    if (!source.Buffer)
        return false;
    bool decoded = DecodeFrom(&source, ReadFromStream, image, keepLimit);
    free(source.Buffer);
    return decoded;
}

} // namespace

bool DecodePngBytes(const unsigned char* data, size_t size, DecodedImage& image, size_t keepLimit)
{
    image = DecodedImage{};
    if (!HasSignature(data, size))
        return false;
    MemorySource source{data, size, SignatureSize};
    return DecodeFrom(&source, ReadFromMemory, image, keepLimit);
}

bool DecodePngFile(const std::string& path, DecodedImage& image, size_t keepLimit)
{
    image = DecodedImage{};
    // O_NONBLOCK keeps a fifo from blocking the open; fstat then keeps out everything but
    // regular files, so a fifo, a socket or a device is never read.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool decoded = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        size_t size = static_cast<size_t>(st.st_size);
        decoded = size <= WholeReadLimit ? DecodeWholeFile(fd, size, image, keepLimit)
                                         : DecodeStreamedFile(fd, image, keepLimit);
    }
    close(fd);
    return decoded;
}

void ReleaseDecodedImage(DecodedImage& image)
{
    free(image.Pixels);
    image = DecodedImage{};
}

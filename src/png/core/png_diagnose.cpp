// Why a PNG file gives no picture: the list's decoder decides, a second read says why.
#include "png/core/png_diagnose.h"

#include "png/core/png_decode.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t SignatureSize = 8;
constexpr size_t StreamBufferSize = 64u << 10;
// The decoder's own limits, so that the second read fails where the first one did.
constexpr png_alloc_size_t ChunkMallocMax = 1u << 20;
constexpr png_uint_32 AnySize = 0x7fffffff;
// The decoder reads no more than this of a file; neither does the search for its reason,
// which hands libpng every chunk, holes of sparse files included.
constexpr unsigned long long MaxFileBytesRead = 136ull << 20;

struct ByteSource {
    const unsigned char* Data = nullptr;   // memory, or
    int Fd = -1;                           // a file read through Buffer
    unsigned char* Buffer = nullptr;
    size_t Size = 0;
    size_t Offset = 0;
    unsigned long long FileBytesRead = 0;
};

struct DiagnoseContext {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ByteSource Source;
    unsigned char* Row = nullptr;
    bool ReadingRows = false;
    bool Truncated = false;
    bool TooLarge = false;
    int Width = 0;
    int Height = 0;
    char Message[160] = "";
};

DiagnoseContext& ContextOf(png_structp png)
{
    return *static_cast<DiagnoseContext*>(png_get_error_ptr(png));
}

void KeepMessage(png_structp png, png_const_charp message)
{
    DiagnoseContext& context = ContextOf(png);
    if (context.Message[0] == 0)
        snprintf(context.Message, sizeof context.Message, "%s", message ? message : "");
}

[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    KeepMessage(png, message);
    png_longjmp(png, 1);
}

// As in the decoder: a warning is fatal only while the pixel rows are read.
void OnWarning(png_structp png, png_const_charp message)
{
    if (ContextOf(png).ReadingRows) {
        KeepMessage(png, message);
        png_longjmp(png, 1);
    }
}

bool Refill(ByteSource& source)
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

void ReadBytes(png_structp png, png_bytep out, size_t length)
{
    DiagnoseContext& context = ContextOf(png);
    ByteSource& source = context.Source;
    while (length > 0) {
        if (source.Offset == source.Size && !Refill(source)) {
            if (source.FileBytesRead >= MaxFileBytesRead)
                png_error(png, "more data than any picture needs");
            context.Truncated = true;
            png_error(png, "truncated");
        }
        size_t part = source.Size - source.Offset;
        if (part > length)
            part = length;
        memcpy(out, (source.Data ? source.Data : source.Buffer) + source.Offset, part);
        source.Offset += part;
        out += part;
        length -= part;
    }
}

void ReadHeader(DiagnoseContext& context)
{
    png_structp png = context.Png;
    png_set_sig_bytes(png, SignatureSize);
    png_read_info(png, context.Info);
    context.Width = static_cast<int>(png_get_image_width(png, context.Info));
    context.Height = static_cast<int>(png_get_image_height(png, context.Info));
    if (context.Width > MaxPictureSide || context.Height > MaxPictureSide) {
        context.TooLarge = true;
        png_longjmp(png, 1);
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
}

// One row buffer for every row and pass: the pixels do not matter here, only whether
// libpng gets through them.
void ReadRows(DiagnoseContext& context)
{
    int passes = png_set_interlace_handling(context.Png);
    png_read_update_info(context.Png, context.Info);
    context.Row = static_cast<unsigned char*>(malloc(png_get_rowbytes(context.Png, context.Info)));
    if (!context.Row)
        png_error(context.Png, "out of memory");
    context.ReadingRows = true;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < context.Height; ++y)
            png_read_row(context.Png, context.Row, nullptr);
    context.ReadingRows = false;
}

// Nothing with a destructor lives in this frame: libpng's errors longjmp back here.
bool RunDiagnosis(DiagnoseContext& context)
{
    if (setjmp(png_jmpbuf(context.Png)))
        return false;
    ReadHeader(context);
    ReadRows(context);
    png_read_end(context.Png, nullptr);
    return true;
}

// "IDAT: CRC error" becomes "bad CRC in IDAT".
std::string ReasonFrom(const DiagnoseContext& context)
{
    if (context.Truncated)
        return "truncated";
    std::string message = context.Message;
    const std::string crc = ": CRC error";
    if (message.size() > crc.size() && message.compare(message.size() - crc.size(), crc.size(), crc) == 0)
        return "bad CRC in " + message.substr(0, message.size() - crc.size());
    return message.empty() ? "does not decode" : message;
}

// source is positioned after the signature.
void DiagnoseFailure(const ByteSource& source, PngDiagnosis& diagnosis)
{
    DiagnoseContext context;
    context.Source = source;
    context.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    if (!context.Png) {
        diagnosis.Reason = "out of memory";
        return;
    }
    context.Info = png_create_info_struct(context.Png);
    bool clean = false;
    if (context.Info) {
        png_set_user_limits(context.Png, AnySize, AnySize);
        png_set_chunk_malloc_max(context.Png, ChunkMallocMax);
        png_set_keep_unknown_chunks(context.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_read_fn(context.Png, nullptr, ReadBytes);
        clean = RunDiagnosis(context);
    }
    png_destroy_read_struct(&context.Png, &context.Info, nullptr);
    free(context.Row);
    if (context.TooLarge) {
        diagnosis.Verdict = PngVerdict::TooLarge;
        diagnosis.Width = context.Width;
        diagnosis.Height = context.Height;
        return;
    }
    // A clean second read: the first one failed for want of memory for the whole picture.
    diagnosis.Reason = clean ? "does not decode" : ReasonFrom(context);
}

bool HasSignature(const unsigned char* data, size_t size)
{
    return size >= SignatureSize && png_sig_cmp(data, 0, SignatureSize) == 0;
}

void TakeVerdict(bool decoded, DecodedImage& image, PngDiagnosis& diagnosis)
{
    diagnosis = PngDiagnosis{};
    diagnosis.Verdict = decoded ? PngVerdict::Picture : PngVerdict::Damaged;
    diagnosis.Width = image.Width;
    diagnosis.Height = image.Height;
    ReleaseDecodedImage(image);
}

bool ReadSignature(int fd, unsigned char* signature)
{
    size_t got = 0;
    while (got < SignatureSize) {
        ssize_t part = read(fd, signature + got, SignatureSize - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            return false;
        got += static_cast<size_t>(part);
    }
    return true;
}

void DiagnoseFileFailure(int folderFd, const std::string& name, PngDiagnosis& diagnosis)
{
    int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    unsigned char signature[SignatureSize];
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadSignature(fd, signature) ||
        !HasSignature(signature, SignatureSize)) {
        diagnosis.Verdict = PngVerdict::NotPng;
    } else {
        ByteSource source;
        source.Fd = fd;
        source.Buffer = static_cast<unsigned char*>(malloc(StreamBufferSize));
        if (source.Buffer)
            DiagnoseFailure(source, diagnosis);
        else
            diagnosis.Reason = "out of memory";
        free(source.Buffer);
    }
    if (fd >= 0)
        close(fd);
}

} // namespace

void DiagnosePngBytes(const unsigned char* data, size_t size, PngDiagnosis& diagnosis)
{
    DecodedImage image;
    TakeVerdict(DecodePngBytes(data, size, image), image, diagnosis);
    if (diagnosis.Verdict == PngVerdict::Picture)
        return;
    if (!HasSignature(data, size)) {
        diagnosis.Verdict = PngVerdict::NotPng;
        return;
    }
    ByteSource source;
    source.Data = data;
    source.Size = size;
    source.Offset = SignatureSize;
    DiagnoseFailure(source, diagnosis);
}

void DiagnosePngFileAt(int folderFd, const std::string& name, PngDiagnosis& diagnosis)
{
    DecodedImage image;
    FileIdentity identity;
    TakeVerdict(DecodePngFileAt(folderFd, name, image, identity), image, diagnosis);
    if (diagnosis.Verdict != PngVerdict::Picture)
        DiagnoseFileFailure(folderFd, name, diagnosis);
}

void DiagnosePngFile(const std::string& path, PngDiagnosis& diagnosis)
{
    DiagnosePngFileAt(AT_FDCWD, path, diagnosis);
}

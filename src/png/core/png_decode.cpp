// PNG decoding with libpng into plain 8-bit RGB or RGBA buffers, silent on every error; a
// failure's reason comes from the same read.
#include "png/core/png_decode.h"

#include "png/core/png_source.h"
#include "png/core/read_up_to.h"
#include "scan/core/stand_ins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Sizes past MaxPictureSide reach the header check, so that the declared size is known.
constexpr png_uint_32 AnySide = PNG_UINT_31_MAX;

struct DecodeContext {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    const PngReadRequest* Request = nullptr;
    unsigned char* Pixels = nullptr;
    unsigned char* ScratchRow = nullptr;   // every row lands here when the pixels are not kept
    int Passes = 1;
    bool ReadingRows = false;
    bool TooLarge = false;
    int DeclaredWidth = 0;
    int DeclaredHeight = 0;
    char Message[160] = "";                // the first error's
};

DecodeContext& ContextOf(png_structp png)
{
    return *static_cast<DecodeContext*>(png_get_error_ptr(png));
}

void KeepMessage(png_structp png, png_const_charp message)
{
    DecodeContext& context = ContextOf(png);
    if (context.Message[0] == 0)
        snprintf(context.Message, sizeof context.Message, "%s", message ? message : "");
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    KeepMessage(png, message);
    png_longjmp(png, 1);
}

// libpng turns benign errors into warnings. Outside the pixel rows (a bad CRC in an
// ancillary chunk, a misplaced tRNS) they follow libpng's default: the chunk is dropped
// and the picture kept. While the rows are read (the zlib checksum after the last row,
// surplus image data) they mean damaged pixel data, and a damaged picture is dropped
// whole, as on any other error, rather than shown in part.
void OnPngWarning(png_structp png, png_const_charp message)
{
    if (ContextOf(png).ReadingRows)
        OnPngError(png, message);
}

void LimitResources(png_structp png)
{
    png_set_user_limits(png, AnySide, AnySide);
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

// The declared size decides before any pixel data is read.
void CheckDeclaredSize(DecodeContext& context)
{
    context.DeclaredWidth = static_cast<int>(png_get_image_width(context.Png, context.Info));
    context.DeclaredHeight = static_cast<int>(png_get_image_height(context.Png, context.Info));
    if (context.DeclaredWidth > MaxPictureSide || context.DeclaredHeight > MaxPictureSide) {
        context.TooLarge = true;
        png_longjmp(context.Png, 1);
    }
    const PngReadRequest& request = *context.Request;
    if (request.ExpectedWidth > 0 &&
        (context.DeclaredWidth != request.ExpectedWidth || context.DeclaredHeight != request.ExpectedHeight))
        png_error(context.Png, "not the size it had");
}

void ReadHeader(DecodeContext& context, DecodedImage& image)
{
    png_set_sig_bytes(context.Png, PngSignatureSize);
    png_read_info(context.Png, context.Info);
    CheckDeclaredSize(context);
    RequestRgb8(context);
    png_read_update_info(context.Png, context.Info);
    image.Width = context.DeclaredWidth;
    image.Height = context.DeclaredHeight;
    image.HasAlpha = png_get_channels(context.Png, context.Info) == 4;
    size_t rowBytes = png_get_rowbytes(context.Png, context.Info);
    image.RowStride = static_cast<int>((rowBytes + 3) & ~size_t{3});
}

void ReadRows(DecodeContext& context, const DecodedImage& image)
{
    size_t stride = static_cast<size_t>(image.RowStride);
    size_t bytes = stride * static_cast<size_t>(image.Height);
    bool keep = bytes <= context.Request->KeepLimit;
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

// "IDAT: CRC error" becomes "bad CRC in IDAT". A file that goes on past where any
// picture's data could end is reported as that, whatever else is wrong with it.
std::string ReasonOf(const DecodeContext& context, const PngSource& source)
{
    if (PassedAnyPicture(source))
        return "more data than any picture needs";
    std::string message = context.Message;
    const std::string crc = ": CRC error";
    if (message.size() > crc.size() && message.compare(message.size() - crc.size(), crc.size(), crc) == 0)
        return "bad CRC in " + message.substr(0, message.size() - crc.size());
    return message.empty() ? "does not decode" : message;
}

void Diagnose(bool decoded, const DecodeContext& context, const PngSource& source,
              const DecodedImage& image, PngDiagnosis& diagnosis)
{
    diagnosis = PngDiagnosis{};
    if (decoded) {
        diagnosis.Verdict = PngVerdict::Picture;
        diagnosis.Width = image.Width;
        diagnosis.Height = image.Height;
    } else if (context.TooLarge) {
        diagnosis.Verdict = PngVerdict::TooLarge;
        diagnosis.Width = context.DeclaredWidth;
        diagnosis.Height = context.DeclaredHeight;
    } else {
        diagnosis.Verdict = PngVerdict::Damaged;
        diagnosis.Reason = OneLineText(ReasonOf(context, source));
    }
}

bool RunLibpng(DecodeContext& context, PngSource& source, DecodedImage& image)
{
    context.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (context.Png)
        context.Info = png_create_info_struct(context.Png);
    if (!context.Info) {
        snprintf(context.Message, sizeof context.Message, "out of memory");
        png_destroy_read_struct(&context.Png, nullptr, nullptr);
        return false;
    }
    LimitResources(context.Png);
    png_set_read_fn(context.Png, &source, ReadNeededChunks);
    bool decoded = RunDecode(context, image);
    png_destroy_read_struct(&context.Png, &context.Info, nullptr);
    return decoded;
}

// source feeds libpng the chunks after the signature.
bool DecodeFrom(PngSource& source, const PngReadRequest& request, DecodedImage& image)
{
    image = DecodedImage{};
    DecodeContext context;
    context.Request = &request;
    bool decoded = RunLibpng(context, source, image);
    free(context.ScratchRow);
    if (decoded) {
        image.Pixels = context.Pixels;
    } else {
        free(context.Pixels);
        image = DecodedImage{};
    }
    if (request.Diagnosis)
        Diagnose(decoded, context, source, image, *request.Diagnosis);
    return decoded;
}

bool HasSignature(const unsigned char* data, size_t size)
{
    return size >= PngSignatureSize && png_sig_cmp(data, 0, PngSignatureSize) == 0;
}

void Diagnosed(const PngReadRequest& request, PngDiagnosis diagnosis)
{
    if (request.Diagnosis)
        *request.Diagnosis = std::move(diagnosis);
}

} // namespace

bool ReadPngBytes(const unsigned char* data, size_t size, const PngReadRequest& request, DecodedImage& image)
{
    image = DecodedImage{};
    if (!HasSignature(data, size)) {
        Diagnosed(request, PngDiagnosis{});
        return false;
    }
    PngSource source = MemorySource(data, size);
    return DecodeFrom(source, request, image);
}

bool DecodePngBytes(const unsigned char* data, size_t size, DecodedImage& image, size_t keepLimit)
{
    PngReadRequest request;
    request.KeepLimit = keepLimit;
    return ReadPngBytes(data, size, request, image);
}

bool ReadPngStream(int fd, const PngReadRequest& request, DecodedImage& image)
{
    image = DecodedImage{};
    unsigned char signature[PngSignatureSize];
    ssize_t got = ReadUpTo(fd, signature, PngSignatureSize);
    if (got < 0 || !HasSignature(signature, static_cast<size_t>(got))) {
        Diagnosed(request, PngDiagnosis{});
        return false;
    }
    unsigned char* buffer = static_cast<unsigned char*>(malloc(StreamBufferSize));
    if (!buffer) {
        Diagnosed(request, PngDiagnosis{PngVerdict::Damaged, 0, 0, "out of memory"});
        return false;
    }
    PngSource source = StreamSource(fd, buffer, got);
    bool decoded = DecodeFrom(source, request, image);
    free(buffer);
    return decoded;
}

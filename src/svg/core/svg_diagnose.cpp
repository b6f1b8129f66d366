// Whether an SVG file loads in the renderer GTK's pixbuf loader uses, and what the drawing is.
#include "svg/core/svg_diagnose.h"

#include "png/core/read_up_to.h"
#include "scan/core/stand_ins.h"
#include "svg/core/embedded_picture.h"
#include "svg/core/memory_budget.h"
#include "svg/core/svg_limits.h"
#include "svg/core/svg_outline.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <librsvg/rsvg.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const std::string Limit = std::to_string(MaxSvgBytes);

void Refuse(SvgDiagnosis& diagnosis, SvgVerdict verdict, const std::string& reason)
{
    diagnosis = SvgDiagnosis();
    diagnosis.Verdict = verdict;
    diagnosis.Reason = OneLineText(reason);
}

bool IsGzip(const unsigned char* data, size_t size)
{
    return size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

// gzip ends with the inflated size, modulo 2^32; the stream is damaged when it inflates
// to any other.
size_t StatedSize(const unsigned char* tail)
{
    return static_cast<size_t>(tail[0]) | static_cast<size_t>(tail[1]) << 8 | static_cast<size_t>(tail[2]) << 16 |
           static_cast<size_t>(tail[3]) << 24;
}

// What inflating may write: one byte past the stated size or past the limit, to see that
// the stream does not end there. Markup inflates to more than its compressed size: a stated
// size below it is one of 4 GiB or more, wrapped, and the limit is what holds.
size_t InflateRoom(size_t statedSize, size_t compressedSize)
{
    return (statedSize < compressedSize ? MaxSvgBytes : std::min(statedSize, MaxSvgBytes)) + 1;
}

// The buffers that reading size bytes takes besides them: the inflated text, and the
// outline's copies of the entities' and the links' texts, each at most the text's size.
size_t BufferCostOf(bool compressed, size_t size, size_t statedSize)
{
    return compressed ? 3 * InflateRoom(statedSize, size) : 2 * size;
}

size_t BufferCost(const unsigned char* data, size_t size)
{
    bool compressed = IsGzip(data, size) && size >= 4;
    return BufferCostOf(compressed, size, compressed ? StatedSize(data + size - 4) : 0);
}

// Inflates a whole gzip stream into text, never past its stated size nor MaxSvgBytes;
// false with the verdict set when it cannot.
bool Inflate(const unsigned char* data, size_t size, std::string& text, SvgDiagnosis& diagnosis)
{
    size_t stated = size >= 4 ? StatedSize(data + size - 4) : 0;
    z_stream stream{};
    if (size < 4 || inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        Refuse(diagnosis, SvgVerdict::Damaged, "compressed data cut short");
        return false;
    }
    text.resize(InflateRoom(stated, size));
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<unsigned char*>(&text[0]);
    stream.avail_out = static_cast<uInt>(text.size());
    int status = inflate(&stream, Z_FINISH);
    size_t written = stream.total_out;
    std::string message = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    text.resize(written);
    if (status == Z_STREAM_END)
        return true;
    if (written > MaxSvgBytes)
        Refuse(diagnosis, SvgVerdict::TooLarge, "inflates to more than " + Limit + " bytes");
    else if (written > stated && stated >= size)
        Refuse(diagnosis, SvgVerdict::Damaged, "inflates past the size its end states");
    else if (status == Z_BUF_ERROR)
        Refuse(diagnosis, SvgVerdict::Damaged, "compressed data cut short");
    else
        Refuse(diagnosis, SvgVerdict::Damaged, "compressed data damaged: " + (message.empty() ? "no reason" : message));
    return false;
}

bool StartsWith(const unsigned char* data, size_t size, const char* prefix, size_t length)
{
    return size >= length && std::equal(prefix, prefix + length, reinterpret_cast<const char*>(data));
}

// Text that may be UTF-16, the parser's other encoding detected from the first bytes.
bool IsWideText(const unsigned char* data, size_t size)
{
    return StartsWith(data, size, "\xfe\xff", 2) || StartsWith(data, size, "\xff\xfe", 2) ||
           StartsWith(data, size, "<\0", 2) || StartsWith(data, size, "\0<", 2);
}

// Empty when the bytes may be markup; else what they are.
std::string WhatIsNoMarkup(const unsigned char* data, size_t size)
{
    if (size == 0)
        return "an empty file";
    if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8))
        return "a PNG file";
    if (StartsWith(data, size, "\xff\xd8\xff", 3))
        return "a JPEG file";
    if (StartsWith(data, size, "GIF8", 4))
        return "a GIF file";
    if (IsWideText(data, size))
        return std::string();
    size_t at = StartsWith(data, size, "\xef\xbb\xbf", 3) ? 3 : 0;
    while (at < size && (data[at] == ' ' || data[at] == '\t' || data[at] == '\n' || data[at] == '\r'))
        ++at;
    return at < size && data[at] == '<' ? std::string() : "no SVG markup";
}

// UTF-16 text as one byte per character, markup kept, for the outline alone.
std::string NarrowWideText(const unsigned char* data, size_t size)
{
    bool bigEndian = data[0] == 0xfe || data[0] == 0;
    std::string narrow;
    narrow.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) {
        unsigned high = bigEndian ? data[i] : data[i + 1];
        unsigned low = bigEndian ? data[i + 1] : data[i];
        narrow += high == 0 && low < 0x80 ? static_cast<char>(low) : 'x';
    }
    return narrow;
}

// False with the verdict set when the markup would cost the renderer too much; cost
// receives what loading it is guessed to take.
bool OutlineHolds(const unsigned char* data, size_t size, SvgOutline& outline, SvgDiagnosis& diagnosis,
                  size_t& cost)
{
    if (IsWideText(data, size)) {
        std::string narrow = NarrowWideText(data, size);
        OutlineSvg(narrow.data(), narrow.size(), outline);
    } else {
        OutlineSvg(reinterpret_cast<const char*>(data), size, outline);
    }
    if (!outline.EntityFault.empty()) {
        Refuse(diagnosis, SvgVerdict::Damaged, outline.EntityFault);
        return false;
    }
    if (outline.ParameterEntities) {
        Refuse(diagnosis, SvgVerdict::TooLarge, "parameter entities, which the reader does not expand");
        return false;
    }
    if (outline.ExpandedBytes > MaxSvgBytes) {
        Refuse(diagnosis, SvgVerdict::TooLarge, "entities expand to more than " + Limit + " bytes");
        return false;
    }
    if (outline.Elements > MaxSvgElements) {
        Refuse(diagnosis, SvgVerdict::TooLarge,
               std::to_string(outline.Elements) + " elements, more than " + std::to_string(MaxSvgElements));
        return false;
    }
    cost = outline.ExpandedBytes * LoaderBytesPerByte + outline.Elements * LoaderBytesPerElement;
    return true;
}

// One line of the renderer's message.
std::string OneLine(const char* message)
{
    std::string line = OneLineText(message ? message : "");
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.empty() ? "no reason given" : line;
}

// librsvg, loaded at the first drawing rather than with the program: the window draws none,
// and the library with libxml2 and ICU beneath it took 2.7 MiB of every start's memory and
// a few milliseconds to map and relocate. Never unloaded.
struct Renderer {
    decltype(&rsvg_handle_new_from_data) NewFromData = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) SizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) Dimensions = nullptr;
    std::string Failure;   // why it cannot be used; empty when it can
};

constexpr char RendererLibrary[] = "librsvg-2.so.2";

template <typename Function>
bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

Renderer LoadRenderer()
{
    Renderer renderer;
    void* library = dlopen(RendererLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        renderer.Failure = std::string("cannot load ") + RendererLibrary + ": " + (why ? why : "no reason given");
    } else if (!Resolve(library, "rsvg_handle_new_from_data", renderer.NewFromData) ||
               !Resolve(library, "rsvg_handle_get_intrinsic_size_in_pixels", renderer.SizeInPixels) ||
               !Resolve(library, "rsvg_handle_get_intrinsic_dimensions", renderer.Dimensions)) {
        renderer.Failure = std::string(RendererLibrary) + " is older than 2.52";
    }
    return renderer;
}

// loaded once, by whichever thread asks first
const Renderer& TheRenderer()
{
    static const Renderer renderer = LoadRenderer();
    return renderer;
}

// The size the drawing asks for: width and height in absolute units, else the viewBox.
void ReadIntrinsicSize(const Renderer& renderer, RsvgHandle* handle, SvgDiagnosis& diagnosis)
{
    double width = 0, height = 0;
    if (renderer.SizeInPixels(handle, &width, &height)) {
        diagnosis.Sized = true;
    } else {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength ownWidth, ownHeight;
        RsvgRectangle viewBox;
        renderer.Dimensions(handle, &hasWidth, &ownWidth, &hasHeight, &ownHeight, &hasViewBox, &viewBox);
        diagnosis.Sized = hasViewBox;
        width = viewBox.width;
        height = viewBox.height;
    }
    if (diagnosis.Sized) {
        diagnosis.Width = width;
        diagnosis.Height = height;
    }
}

void Load(const unsigned char* data, size_t size, size_t cost, SvgDiagnosis& diagnosis)
{
    const Renderer& renderer = TheRenderer();
    if (!renderer.Failure.empty()) {
        Refuse(diagnosis, SvgVerdict::Damaged, renderer.Failure);
        return;
    }
    BudgetShare share(SvgLoadBudget(), cost);
    BudgetShare slot(SvgLoadSlots(), 1);
    GError* error = nullptr;
    // from memory, with no file to resolve links from: nothing the drawing names is opened
    RsvgHandle* handle = renderer.NewFromData(data, size, &error);
    if (!handle) {
        Refuse(diagnosis, SvgVerdict::Damaged, OneLine(error ? error->message : nullptr));
        if (error)
            g_error_free(error);
        return;
    }
    diagnosis.Verdict = SvgVerdict::Drawing;
    ReadIntrinsicSize(renderer, handle, diagnosis);
    g_object_unref(handle);
    // each thread's heap keeps what it freed: without this, the threads together would hold
    // the largest load each has done, not the budget
    if (cost > TrimAfterBytes)
        malloc_trim(0);
}

// A link's target as a finding shows it: a long one cut short.
std::string ShortTarget(const std::string& target)
{
    constexpr size_t Shown = 200;
    return target.size() <= Shown ? target : target.substr(0, Shown) + "...";
}

void AddReference(SvgDiagnosis& diagnosis, SvgReferenceKind kind, const std::string& text)
{
    diagnosis.References.push_back(SvgReference{kind, OneLineText(text)});
}

void AddReferences(const SvgOutline& outline, SvgDiagnosis& diagnosis)
{
    for (const SvgHref& href : outline.Hrefs) {
        bool image = href.Element == "image" || href.Element == "svg:image";
        if (image && href.Target.compare(0, 5, "data:") == 0) {
            std::string picture = DescribeDataPicture(href.Target);
            if (!picture.empty())
                AddReference(diagnosis, SvgReferenceKind::EmbeddedRaster, picture);
            continue;
        }
        if (href.Target.compare(0, 5, "data:") == 0 || href.Element == "a" || href.Element == "svg:a")
            continue;
        std::string link = "<" + href.Element + "> links to " + ShortTarget(href.Target) + ", not opened";
        SvgReferenceKind kind =
            image && NamesBitmapFile(href.Target) ? SvgReferenceKind::EmbeddedRaster : SvgReferenceKind::External;
        AddReference(diagnosis, kind, link);
    }
}

void DiagnoseMarkup(const unsigned char* data, size_t size, SvgDiagnosis& diagnosis)
{
    std::string noMarkup = WhatIsNoMarkup(data, size);
    if (!noMarkup.empty()) {
        Refuse(diagnosis, SvgVerdict::NotSvg, noMarkup);
        return;
    }
    SvgOutline outline;
    size_t cost = 0;
    if (!OutlineHolds(data, size, outline, diagnosis, cost))
        return;
    Load(data, size, cost, diagnosis);
    if (diagnosis.Verdict == SvgVerdict::Drawing)
        AddReferences(outline, diagnosis);
}

// The verdict on bytes whose buffers hold a share of SvgBufferBudget.
void DiagnoseHeldBytes(const unsigned char* data, size_t size, SvgDiagnosis& diagnosis)
{
    if (!IsGzip(data, size)) {
        DiagnoseMarkup(data, size, diagnosis);
        return;
    }
    std::string text;
    if (!Inflate(data, size, text, diagnosis))
        return;
    const unsigned char* inflated = reinterpret_cast<const unsigned char*>(text.data());
    // the renderer would inflate it once more, with no bound
    if (IsGzip(inflated, text.size()))
        Refuse(diagnosis, SvgVerdict::Damaged, "compressed twice");
    else
        DiagnoseMarkup(inflated, text.size(), diagnosis);
}

bool RefusedForSize(size_t size, SvgDiagnosis& diagnosis)
{
    if (size <= MaxSvgBytes)
        return false;
    Refuse(diagnosis, SvgVerdict::TooLarge, std::to_string(size) + " bytes, more than " + Limit);
    return true;
}

} // namespace

void DiagnoseSvgBytes(const unsigned char* data, size_t size, SvgDiagnosis& diagnosis)
{
    diagnosis = SvgDiagnosis();
    if (RefusedForSize(size, diagnosis))
        return;
    BudgetShare share(SvgBufferBudget(), BufferCost(data, size));
    DiagnoseHeldBytes(data, size, diagnosis);
}

void DiagnoseSvgFd(int fd, off_t size, SvgDiagnosis& diagnosis)
{
    diagnosis = SvgDiagnosis();
    if (RefusedForSize(size > 0 ? static_cast<size_t>(size) : 0, diagnosis))
        return;
    size_t length = size > 0 ? static_cast<size_t>(size) : 0;
    // the start and the end say what inflating will take, before the file's buffer is taken
    unsigned char head[2] = {}, tail[4] = {};
    bool compressed = length >= 4 && pread(fd, head, 2, 0) == 2 && IsGzip(head, 2) &&
                      pread(fd, tail, 4, size - 4) == 4;
    size_t cost = length + BufferCostOf(compressed, length, compressed ? StatedSize(tail) : 0);
    BudgetShare share(SvgBufferBudget(), cost);
    std::string bytes(length, '\0');
    ssize_t got = lseek(fd, 0, SEEK_SET) == 0 ? ReadUpTo(fd, &bytes[0], bytes.size()) : -1;
    if (got < 0) {
        Refuse(diagnosis, SvgVerdict::Damaged, std::string("read error: ") + strerror(errno));
        return;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (length + BufferCost(data, static_cast<size_t>(got)) > cost) {
        Refuse(diagnosis, SvgVerdict::Damaged, "changed while it was read");
        return;
    }
    DiagnoseHeldBytes(data, static_cast<size_t>(got), diagnosis);
}

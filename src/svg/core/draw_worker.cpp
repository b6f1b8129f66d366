// The program as a drawing worker: drawings in from standard input, answers out to standard output.
#include "svg/core/draw_worker.h"

#include "svg/core/draw_protocol.h"
#include "svg/core/draw_sandbox.h"
#include "svg/core/svg_limits.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <librsvg/rsvg.h>
#include <malloc.h>
#include <fcntl.h>
#include <unistd.h>
#include <time.h>

namespace {

// A drawing of more bytes than this, or one that took longer, gives back its memory.
constexpr size_t TrimAfterBytes = 64u << 10;
constexpr double TrimAfterSeconds = 0.05;

// Drawn once before the filter is set, so that what a drawing needs from files and threads
// is there: the fonts of text, the loader of an embedded PNG picture, the renderer's
// thread pool for filters.
const char WarmUpDrawing[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
    "<filter id='b'><feGaussianBlur stdDeviation='1'/></filter>"
    "<linearGradient id='g'><stop offset='0' stop-color='#000'/><stop offset='1' stop-color='#fff'/></linearGradient>"
    "<rect width='16' height='16' fill='url(#g)' filter='url(#b)'/>"
    "<text x='1' y='12' font-size='10'>Ag</text>"
    "<text x='1' y='12' font-size='10' font-family='sans-serif'>Ag</text>"
    "<text x='1' y='12' font-size='10' font-family='sans-serif' font-weight='bold'>Ag</text>"
    "<text x='1' y='12' font-size='10' font-family='serif' font-weight='bold'>Ag</text>"
    "<image width='2' height='2' href='data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
    "YPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=='/></svg>";

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Fail(DrawResult& result, DrawOutcome outcome, const char* message)
{
    result.Outcome = outcome;
    result.Reason = message && *message ? message : "no reason given";
    if (result.Reason.size() > MaxReasonSize)
        result.Reason.resize(MaxReasonSize);
}

// The size the drawing asks for: width and height in absolute units, else the viewBox.
void ReadIntrinsicSize(RsvgHandle* handle, DrawResult& result)
{
    double width = 0, height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        result.Sized = true;
    } else {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength ownWidth, ownHeight;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &ownWidth, &hasHeight, &ownHeight, &hasViewBox,
                                             &viewBox);
        result.Sized = hasViewBox;
        width = viewBox.width;
        height = viewBox.height;
    }
    if (result.Sized && std::isfinite(width) && std::isfinite(height)) {
        result.Width = width;
        result.Height = height;
    } else {
        result.Sized = false;
    }
}

int OwnSide(bool sized, double side)
{
    if (!sized || !(side > 0))
        return UnsizedSide;
    return static_cast<int>(std::lround(std::min<double>(std::max<double>(side, MinOwnSide), MaxOwnSide)));
}

// cairo's premultiplied native-endian ARGB into straight RGBA.
void CopyPixels(cairo_surface_t* surface, DrawResult& result)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    result.Pixels.resize(static_cast<size_t>(result.DrawnWidth) * static_cast<size_t>(result.DrawnHeight) * 4);
    unsigned char* out = result.Pixels.data();
    for (int y = 0; y < result.DrawnHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < result.DrawnWidth; ++x, out += 4) {
            uint32_t pixel = row[x];
            unsigned alpha = pixel >> 24;
            unsigned channels[3] = {(pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff};
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>(alpha ? (channels[c] * 255 + alpha / 2) / alpha : 0);
            out[3] = static_cast<unsigned char>(alpha);
        }
    }
}

void Render(RsvgHandle* handle, const DrawRequestHead& request, DrawResult& result)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, result.DrawnWidth, result.DrawnHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Fail(result, DrawOutcome::NotDrawn, cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(result.DrawnWidth), static_cast<double>(result.DrawnHeight)};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error))
        Fail(result, DrawOutcome::NotDrawn, error ? error->message : nullptr);
    else if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        Fail(result, DrawOutcome::NotDrawn, cairo_status_to_string(cairo_status(cr)));
    else if (request.WantPixels)
        CopyPixels(surface, result);
    if (error)
        g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// From memory, with no file to resolve links from: nothing the drawing names is opened.
void Draw(const std::string& bytes, const DrawRequestHead& request, DrawResult& result)
{
    result = DrawResult();
    result.Outcome = DrawOutcome::Drawn;
    double start = ProcessSeconds();
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (!handle) {
        Fail(result, DrawOutcome::NotLoaded, error ? error->message : nullptr);
        if (error)
            g_error_free(error);
        return;
    }
    ReadIntrinsicSize(handle, result);
    result.DrawnWidth = request.Width > 0 ? request.Width : OwnSide(result.Sized, result.Width);
    result.DrawnHeight = request.Width > 0 ? request.Height : OwnSide(result.Sized, result.Height);
    Render(handle, request, result);
    g_object_unref(handle);
    result.Seconds = ProcessSeconds() - start;
}

// The worker's memory as the kernel counts it, through descriptors opened before the
// filter: its status, and the file that starts its peak afresh before each drawing.
struct MemoryGauge {
    int Status = -1;
    int ClearRefs = -1;
};
MemoryGauge Gauge;

void OpenGauge()
{
    Gauge.Status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    Gauge.ClearRefs = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
}

void StartPeakAfresh()
{
    if (Gauge.ClearRefs >= 0 && write(Gauge.ClearRefs, "5", 1) != 1)
        Gauge.ClearRefs = -1;
}

// The peak resident size since StartPeakAfresh of its own, and what it shares.
void ReadMemory(int64_t& ownPeakKiB, int64_t& sharedKiB)
{
    char text[4096];
    ssize_t got = Gauge.Status >= 0 ? pread(Gauge.Status, text, sizeof text - 1, 0) : -1;
    if (got <= 0)
        return;
    text[got] = '\0';
    long own = 0, shared = 0;
    ReadStatusMemory(text, own, shared);
    ownPeakKiB = own;
    sharedKiB = shared;
}

bool WriteAnswer(const DrawResult& result)
{
    DrawAnswerHead head;
    head.Outcome = static_cast<int32_t>(result.Outcome);
    head.Sized = result.Sized ? 1 : 0;
    head.Width = result.Width;
    head.Height = result.Height;
    head.DrawnWidth = result.DrawnWidth;
    head.DrawnHeight = result.DrawnHeight;
    head.Seconds = result.Seconds;
    head.WorkerSeconds = ProcessSeconds();
    ReadMemory(head.PeakKiB, head.SharedKiB);
    head.ReasonSize = static_cast<uint32_t>(result.Outcome == DrawOutcome::Drawn ? 0 : result.Reason.size());
    head.PixelSize = result.Pixels.size();
    return WriteWhole(1, &head, sizeof head) && WriteWhole(1, result.Reason.data(), head.ReasonSize) &&
           WriteWhole(1, result.Pixels.data(), result.Pixels.size());
}

bool RequestHolds(const DrawRequestHead& request)
{
    return request.Size <= MaxSvgBytes && request.Width >= 0 && request.Height >= 0 &&
           request.Width <= MaxDrawSide && request.Height <= MaxDrawSide && (request.Width > 0) == (request.Height > 0);
}

void WarmUp()
{
    DrawRequestHead request;
    request.Width = request.Height = 16;
    DrawResult result;
    Draw(WarmUpDrawing, request, result);
}

} // namespace

bool IsDrawWorkerCall(int argc, char** argv)
{
    return argc >= 2 && strcmp(argv[1], DrawWorkerOption) == 0;
}

int RunDrawWorker(int argc, char** argv)
{
    size_t addressLimit = argc > 2 ? strtoull(argv[2], nullptr, 10) : size_t(512) << 20;
    double cpuSeconds = argc > 3 ? strtod(argv[3], nullptr) : 120;
    // one thread for the renderer's filters: the pool runs drawings side by side already
    setenv("RAYON_NUM_THREADS", "1", 1);
    // a panic's backtrace would be read from the libraries' files, for nobody
    setenv("RUST_BACKTRACE", "0", 1);
    LimitDrawWorker(addressLimit, cpuSeconds);
    WarmUp();
    OpenGauge();
    EnterDrawSandbox(Gauge.Status, Gauge.ClearRefs);
    if (!WriteWhole(1, &DrawWorkerReady, sizeof DrawWorkerReady))
        return 1;
    DrawRequestHead request;
    std::string bytes;
    DrawResult result;
    while (ReadWhole(0, &request, sizeof request)) {
        if (!RequestHolds(request))
            return 1;
        bytes.assign(request.Size, '\0');
        if (!ReadWhole(0, &bytes[0], bytes.size()))
            return 1;
        StartPeakAfresh();
        Draw(bytes, request, result);
        if (!WriteAnswer(result))
            return 1;
        // the heap keeps what a large drawing took, which the next small ones do not need
        if (bytes.size() > TrimAfterBytes || result.Seconds > TrimAfterSeconds)
            malloc_trim(0);
    }
    return 0;
}

// Whether an SVG file loads in the renderer GTK's pixbuf loader uses, and what the drawing is.
#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

enum class SvgVerdict {
    Drawing,    // librsvg loads it
    NotSvg,     // bytes that are no markup at all: a PNG file, a link saved as text
    Damaged,    // markup librsvg cannot load or draw, a drawing that ends its renderer or passes
                // the time limit, or compressed data that does not inflate
    TooLarge,   // refused undrawn for its size, its elements, its entities, its encoding or
                // its style sheet
};

// What the drawing takes from outside itself, never opened or fetched.
enum class SvgReferenceKind {
    EmbeddedRaster,   // an <image> of a bitmap, in a data: URL or a link to a bitmap file
    External,         // any other link to a file or an address
};
struct SvgReference {
    SvgReferenceKind Kind;
    std::string Text;   // "a 16x16 PNG picture", "<image> links to ../a.png, not opened"
};

struct SvgDiagnosis {
    SvgVerdict Verdict = SvgVerdict::NotSvg;
    std::string Reason;          // for NotSvg, Damaged and TooLarge: one line
    bool Sized = false;          // the drawing says its size, by width and height or a viewBox
    double Width = 0;
    double Height = 0;
    std::vector<SvgReference> References;   // for a Drawing
    int DrawnWidth = 0;          // for a Drawing: the size it was drawn at
    int DrawnHeight = 0;
    double DrawSeconds = 0;      // and the processor time loading and drawing it took
};

// Plain or gzip-compressed SVG bytes in, a verdict out: a light pass over the markup first,
// then, when it holds, the drawing loaded and drawn at side × side (0: at its own size) by
// a worker of the run's drawing pool, never in this process. Nothing the drawing names is
// opened: the worker loads it from memory, without a file to resolve links from. The work
// and the memory of one call here are bounded by the limits of svg_limits.h, and the calls
// on all threads together keep what the workers are guessed to hold within
// LoadBudgetBytes. Safe to call from several threads at once.
void DiagnoseSvgBytes(const unsigned char* data, size_t size, int side, SvgDiagnosis& diagnosis);
// The same for a regular file open for reading, from its start; size is its size from fstat.
void DiagnoseSvgFd(int fd, off_t size, int side, SvgDiagnosis& diagnosis);
// The light pass alone, nothing drawn: Drawing means only that the bytes would be sent to
// the renderer (Sized stays false), with the references the markup holds.
void ScreenSvgBytes(const unsigned char* data, size_t size, SvgDiagnosis& diagnosis);

// Whether an SVG file loads in the renderer GTK's pixbuf loader uses, and what the drawing is.
#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

enum class SvgVerdict {
    Drawing,    // librsvg loads it
    NotSvg,     // bytes that are no markup at all: a PNG file, a link saved as text
    Damaged,    // markup librsvg cannot load, or compressed data that does not inflate
    TooLarge,   // refused unloaded for its size, its elements or its entities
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
};

// Plain or gzip-compressed SVG bytes in, a verdict out. Nothing the drawing names is
// opened: it is loaded from memory, without a file to resolve links from. The work and the
// memory of one call are bounded by the limits of svg_limits.h, and the calls on all
// threads together hold the renderer's memory within LoadBudgetBytes. Safe to call from
// several threads at once.
void DiagnoseSvgBytes(const unsigned char* data, size_t size, SvgDiagnosis& diagnosis);
// The same for a regular file open for reading, from its start; size is its size from fstat.
void DiagnoseSvgFd(int fd, off_t size, SvgDiagnosis& diagnosis);

// What the drawing workers and the process that asks them say to each other, through a socket:
// a drawing's bytes and a size one way, the verdict (and the pixels, when asked) the other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class DrawOutcome : int32_t {
    Drawn,      // loaded and drawn at the size asked
    NotLoaded,  // librsvg refused the markup; Reason is its message
    NotDrawn,   // loaded, but drawing it failed; Reason is librsvg's or cairo's message
    Died,       // the worker died while it drew (a panic, a signal, its memory limit)
    TimedOut,   // it passed the time limit and was stopped
};

// The answer to one drawing.
struct DrawResult {
    DrawOutcome Outcome = DrawOutcome::Died;
    std::string Reason;      // one line, for all but Drawn
    bool Sized = false;      // the drawing says its size, by width and height or a viewBox
    double Width = 0;
    double Height = 0;
    int DrawnWidth = 0;      // the size it was drawn at
    int DrawnHeight = 0;
    double Seconds = 0;      // processor time of loading and drawing it, the renderer's threads included
    std::vector<unsigned char> Pixels;   // DrawnWidth × DrawnHeight RGBA, not premultiplied, when asked
};

// width and height 0: the drawing's own size, rounded and within the sides below.
struct DrawRequestHead {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t WantPixels = 0;
    uint64_t Size = 0;       // the bytes that follow
};
// The sides a drawing asked for at its own size is kept within, and the one of a drawing
// that does not say its size.
constexpr int MinOwnSide = 16;
constexpr int MaxOwnSide = 512;
constexpr int UnsizedSide = 48;
// The largest side a request may ask for.
constexpr int MaxDrawSide = 4096;

struct DrawAnswerHead {
    int32_t Outcome = 0;
    int32_t Sized = 0;
    double Width = 0;
    double Height = 0;
    int32_t DrawnWidth = 0;
    int32_t DrawnHeight = 0;
    double Seconds = 0;
    double WorkerSeconds = 0;   // the worker's processor time since it started
    int64_t PeakKiB = 0;        // the worker's peak resident size so far, less SharedKiB
    int64_t SharedKiB = 0;      // the pages of files it had mapped when it was set up: the
                                // libraries and font caches, shared with the other workers
    uint32_t ReasonSize = 0;
    uint64_t PixelSize = 0;
};
constexpr size_t MaxReasonSize = 1024;

// Whole reads and writes on a blocking descriptor; false at the end or on an error.
bool ReadWhole(int fd, void* data, size_t size);
bool WriteWhole(int fd, const void* data, size_t size);
// From the text of a worker's /proc status: its peak resident size less the pages of files
// it maps (the libraries and font caches, one copy of which all workers share), and those
// pages, in KiB.
void ReadStatusMemory(const char* status, long& ownPeakKiB, long& sharedKiB);
// Whether an answer's head agrees with the request it answers: a known outcome, a short
// reason, and pixels of the size drawn only when they were asked for.
bool AnswerHeadHolds(const DrawAnswerHead& head, const DrawRequestHead& request);

// What a worker writes once it is set up (its fonts loaded, its filter in place), before it
// reads its first drawing: its start-up is not counted in the first drawing's time.
constexpr uint32_t DrawWorkerReady = 0x57444247;   // "GBDW"
// How long a worker may take to get there.
constexpr double DrawWorkerStartSeconds = 60;

// The hidden option that starts the program as a drawing worker, followed by its address
// limit in bytes and its processor-time limit in seconds.
constexpr const char* DrawWorkerOption = "--glimmerbox-draw-worker";

// Drawings drawn in processes of their own: a few workers, each the program itself in its
// drawing mode under an address-space and a processor-time limit, fed bytes through a
// socket. A worker that dies or passes the time limit is replaced; only its drawing's
// answer says so.
#pragma once
#include "svg/core/draw_protocol.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

// librsvg's parser waits on itself past a few threads of one process; processes of their
// own do not. glimmerbox --check of Papirus (83,385 drawings) on 15 cores took 7.6-8.3 s
// with 4 workers, 5.1 s with 6, 4.0 s with 8 and 3.3 s with 12, each worker holding about
// 4 MiB of its own beside the libraries they share, a hostile drawing tens of MiB: a run
// takes one per usable core, at most six (on a theme of hostile drawings the program and its
// workers came to 169-196 MiB together with six, 184-199 MiB with eight).
constexpr size_t MaxDrawWorkers = 6;

struct DrawPoolSettings {
    size_t Workers = MaxDrawWorkers;
    double TimeLimit = 5;              // seconds of waiting for one drawing
    size_t AddressLimit = 512u << 20;  // each worker's address space
    double CpuLimit = 120;             // each worker's processor time; it is replaced at half of it
    std::string Program = "/proc/self/exe";
};
// The settings of a run: one worker per usable core, at most MaxDrawWorkers, unless
// GLIMMERBOX_DRAW_WORKERS says how many; the time limit from GLIMMERBOX_DRAW_SECONDS when
// that holds a positive number (the tests lower it).
DrawPoolSettings DrawPoolSettingsOfRun();

// One worker process and its descriptors.
struct DrawWorker {
    pid_t Pid = -1;
    int Socket = -1;            // its standard input and output
    int Errors = -1;            // the read end of its standard error
    double CpuSeconds = 0;      // as its last answer said
    long PeakKiB = 0;           // the most its latest drawing held of its own
    long SharedKiB = 0;         // what it shares with the other workers, as it said
};

struct DrawPool {
    explicit DrawPool(const DrawPoolSettings& settings);
    ~DrawPool();   // ends every worker
    DrawPool(const DrawPool&) = delete;
    DrawPool& operator=(const DrawPool&) = delete;

    const DrawPoolSettings Settings;
    std::mutex Lock;
    std::condition_variable Freed;
    std::vector<DrawWorker> Workers;   // a slot's worker is owned by the thread that set its Busy
    std::vector<char> Busy;            // for each slot; guarded by Lock
    size_t Started = 0;                // guarded by Lock
    std::vector<long> LatestKiB;       // each slot's latest drawing's own peak; guarded by Lock
    long PeakTogetherKiB = 0;          // the most of their sum; guarded by Lock
    long SharedKiB = 0;                // the most a worker shared with the others; guarded by Lock
};

// Draws size bytes of SVG (plain markup, not compressed) at width × height (0 × 0: its own
// size) in a free worker, starting one when the slot has none, and waits for it within the
// time limit. Pixels are sent back only when wantPixels. Safe to call from several threads.
void DrawInPool(DrawPool& pool, const unsigned char* data, size_t size, int width, int height, bool wantPixels,
                DrawResult& result);

// What a pool's workers took, for the benchmarks: how many were started, and the most they
// held together, each worker taken at the peak of its latest drawing (the kernel's count of
// its pages, started afresh before each drawing), plus once the pages of files they share
// (the libraries, the font caches).
struct DrawPoolFigures {
    size_t Started = 0;
    long PeakKiB = 0;
};
DrawPoolFigures FiguresOf(DrawPool& pool);

// The pool of a run, started at its first drawing; EndRunDrawPool ends its workers (a
// later drawing starts them again) and gives their figures.
DrawPool& RunDrawPool();
DrawPoolFigures EndRunDrawPool();

// The tick's work in slices of a bounded number of rows, with GTK's main loop run between
// them: the window is painted, answers the window manager and takes input while a large
// folder is shown. Input only queues events, so the dispatcher takes it once the tick is done.
#pragma once
#include <cstddef>
#include <functional>

// At most this many rows are written, or read again and written, in one slice.
constexpr size_t RowsPerSlice = 1024;

enum class SliceOutcome {
    Worked,    // the slice did some of the work; more may be there
    Waiting,   // nothing to do until a worker is further
    Done,
};

// Runs slice until it is Done; between two slices the main loop runs once, and sleeps
// until a source is due while the slice had nothing to do (woken every few milliseconds
// to look again).
void RunInSlices(const std::function<SliceOutcome()>& slice);

// What the slices of the last tick did: how many ran, and the most rows one of them wrote.
struct TickSlices {
    size_t Slices = 0;
    size_t MostRows = 0;
};
// From a tick's start: nothing counted yet.
void BeginCountingSlices();
// A slice wrote rows rows.
void CountSliceRows(size_t rows);
TickSlices LastTickSlices();

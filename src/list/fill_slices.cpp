// The tick's work in slices of a bounded number of rows, with GTK's main loop run between them.
#include "list/fill_slices.h"

#include "app/widgets/gui_thread.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace {

// The worker that reads changed files again wakes the GUI thread's loop as its rows come
// (fill_settle.cpp); the preparer wakes it only for the store that no view shows yet, and the
// text measuring threads not at all. While a slice waits for them this timer wakes the loop,
// so that no wait is longer.
constexpr guint WakeMilliseconds = 5;

TickSlices Counted;

gboolean KeepLooking(gpointer)
{
    return TRUE;
}

} // namespace

void RunInSlices(const std::function<SliceOutcome()>& slice)
{
    AssertGuiThread();
    guint waker = g_timeout_add(WakeMilliseconds, KeepLooking, nullptr);
    for (;;) {
        SliceOutcome outcome = slice();
        if (outcome == SliceOutcome::Done)
            break;
        ++Counted.Slices;
        gtk_main_iteration_do(outcome == SliceOutcome::Waiting);
    }
    g_source_remove(waker);
}

void BeginCountingSlices()
{
    Counted = TickSlices();
}

void CountSliceRows(size_t rows)
{
    Counted.MostRows = std::max(Counted.MostRows, rows);
}

TickSlices LastTickSlices()
{
    return Counted;
}

// The tick's work in slices of a bounded number of rows, with GTK's main loop run between them.
#include "list/fill_slices.h"

#include "app/widgets/gui_thread.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace {

// A worker that finishes rows or a phase does not wake the GUI thread's loop; this timer
// does, so that a wait for them is never longer.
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

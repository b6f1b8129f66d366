// The window never waits for the audit of its rows: a size folder of many files of equal
// bytes, removed while their findings are looked for (the duplicate search then compares
// files that are gone), leaves the window answering, at the start-up's tick, at a rescan and
// when it closes. The tick itself writes the rows and reads the removed files again in
// slices, with the window's loop run between them. The figures at the full size of the
// hostile tree, 100,000 files:
//
//   GLIMMER_EQUAL_FILES=100000 tests/run-with-x.sh BUILD/tests/findings_wait_test
#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/widgets/main_widgets.h"
#include "gui_fixture.h"
#include "list/fill_slices.h"
#include "sanitizer_build.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct FindingsWaitTest : ::testing::Test {
    TempTree Tree;
    void TearDown() override { CloseApp(); }
};

// The start-up's tick reads again every file removed since it was read and writes every row,
// in slices; a sanitizer makes the whole several times longer.
#if GLIMMER_ASAN || GLIMMER_TSAN
constexpr gint64 TickLimitMicroseconds = 40 * G_USEC_PER_SEC;
#else
constexpr gint64 TickLimitMicroseconds = 5 * G_USEC_PER_SEC;
#endif

// A timer that records by how much it comes late: the longest the GUI thread was kept from
// its loop while the timer ran.
struct LatenessTimer {
    static constexpr gint64 PeriodMicroseconds = 10000;
    gint64 Due = g_get_monotonic_time() + PeriodMicroseconds;
    gint64 WorstMicroseconds = 0;
    guint Source = g_timeout_add(PeriodMicroseconds / 1000, OnTick, this);

    ~LatenessTimer() { Stop(); }
    void Stop()
    {
        if (Source)
            g_source_remove(Source);
        Source = 0;
    }
    static gboolean OnTick(gpointer self)
    {
        auto* timer = static_cast<LatenessTimer*>(self);
        gint64 now = g_get_monotonic_time();
        timer->WorstMicroseconds = std::max(timer->WorstMicroseconds, now - timer->Due);
        timer->Due = now + PeriodMicroseconds;
        return TRUE;
    }
};

bool ListShows(const std::string& status)
{
    return StatusText() == status && !WindowTimerRunning(StartupFillTimer) && !WindowTimerRunning(RescanTimer) &&
           EventQueue.empty();
}

// The figures go to the test's log; the assertions are generous, so that a slow or busy
// machine passes: what they catch is a window that waits for the findings, which takes
// tens of seconds here (bench/hostile-trees.sh has the precise figures).
TEST_F(FindingsWaitTest, AFolderOfEqualFilesRemovedDuringItsFindingsNeverHoldsTheWindow)
{
    const char* asked = std::getenv("GLIMMER_EQUAL_FILES");
    const int Files = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 30000;
    const std::string png = MakePng(8, 8);
    char name[64];
    for (int i = 0; i < Files; ++i) {
        std::snprintf(name, sizeof name, "32x32/equal/e%05d.png", i);
        Tree.File(name, png);
    }
    Tree.File("16x16/small.png", MakePng(16, 16));

    OpenAppOn(Tree.Root);
    LatenessTimer timer;
    // the start-up walk is done and the files are being read: they go from now on, on a
    // thread of the test's own, while the window runs its loop
    gint64 removedAt = g_get_monotonic_time();
    std::atomic<gint64> removedBy{0};
    std::thread removal([this, &removedBy] {
        RunCommand("rm -rf '" + Tree / "32x32/equal" + "'");
        removedBy.store(g_get_monotonic_time());
    });
    bool shown = PumpUntil([] { return StatusText().rfind("Icons: ", 0) == 0 && !WindowTimerRunning(StartupFillTimer); },
                           60000);
    TickSlices slices = LastTickSlices();
    // the window's loop runs until the removal is done too: a join would hold it
    PumpUntil([&removedBy] { return removedBy.load() != 0; }, 60000);
    removal.join();
    ASSERT_TRUE(shown) << "the start-up fill did not end";
    EXPECT_EQ(StatusText(), "Icons: " + std::to_string(Files));
    EXPECT_LE(slices.MostRows, RowsPerSlice);
    // the timer's tick that was kept waiting by the start-up's comes now
    ProcessGtk(3 * LatenessTimer::PeriodMicroseconds / 1000);
    gint64 tickLate = timer.WorstMicroseconds;

    // a rescan of another size while the findings of the first may still be under way
    timer.WorstMicroseconds = 0;
    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), 0);
    ASSERT_TRUE(PumpUntil([] { return ListShows("Icons: 1"); }, 60000)) << "the rescan did not end";
    gint64 idleAt = g_get_monotonic_time();
    gint64 idleAfterRemoval = idleAt - removedAt;
    ProcessGtk(3 * LatenessTimer::PeriodMicroseconds / 1000);
    gint64 rescanLate = timer.WorstMicroseconds;
    timer.Stop();

    gint64 closing = g_get_monotonic_time();
    CloseApp();
    gint64 closed = g_get_monotonic_time() - closing;

    std::printf("[figure] %d equal files removed: idle %.2f s after the removal began (%.2f s after it ended); GUI "
                "thread late at most %.0f ms to the start-up's rows (%zu slices), %.0f ms at the rescan; closed in "
                "%.0f ms\n",
                Files, idleAfterRemoval / 1e6, (idleAt - removedBy.load()) / 1e6,
                tickLate / 1e3, slices.Slices, rescanLate / 1e3, closed / 1e3);
    EXPECT_LT(idleAfterRemoval, 2 * TickLimitMicroseconds);
    EXPECT_LT(tickLate, TickLimitMicroseconds) << "the start-up's tick waited for the findings";
    EXPECT_LT(rescanLate, 5 * G_USEC_PER_SEC) << "the rescan waited for the old rows' findings";
    EXPECT_LT(closed, 5 * G_USEC_PER_SEC) << "closing waited for the findings";
}

} // namespace

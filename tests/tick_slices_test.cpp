// The tick of a large size folder goes in slices, with the window's loop run between them:
// the rows whose files changed or went after they were read are shown as the files are at
// the tick, no slice writes more than RowsPerSlice rows, the rows written have neither the
// tooltips nor the pictures of the rows shown before them, and what the user does meanwhile
// waits for the tick and then takes effect.
#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/widgets/main_widgets.h"
#include "gui_fixture.h"
#include "icon_row_reader.h"
#include "list/fill.h"
#include "list/fill_findings.h"
#include "list/fill_slices.h"
#include "list/shown_pictures.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

constexpr int Files = 4000;

std::string FileName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "f%04d.png", i);
    return name;
}

// What becomes of file i once the window shows the start-up walk: every third goes, every
// third is written anew at another size, the rest stay.
enum class Fate { Stays, Goes, Grows };
Fate FateOf(int i)
{
    return i % 3 == 1 ? Fate::Goes : i % 3 == 2 ? Fate::Grows : Fate::Stays;
}

int StayingFiles()
{
    int staying = 0;
    for (int i = 0; i < Files; ++i)
        staying += FateOf(i) != Fate::Goes;
    return staying;
}

// Runs once at the first turn of the window's loop within a tick: an idle of the default
// priority is due at every turn.
struct DuringTick {
    std::function<void()> Action;
    bool Ran = false;
    guint Source = g_idle_add_full(G_PRIORITY_DEFAULT, OnIdle, this, nullptr);

    explicit DuringTick(std::function<void()> action) : Action(std::move(action)) {}
    ~DuringTick()
    {
        if (!Ran)
            g_source_remove(Source);
    }
    static gboolean OnIdle(gpointer self)
    {
        auto* during = static_cast<DuringTick*>(self);
        if (!IconListFilling())
            return TRUE;
        during->Ran = true;
        during->Action();
        return FALSE;
    }
};

// The window open on a folder of Files pictures in tree, changed as FateOf says once the
// walk is done and before the start-up's tick.
void OpenOnChangingFolder(TempTree& tree)
{
    const std::string small = MakePng(8, 8);
    for (int i = 0; i < Files; ++i)
        tree.File("32x32/many/" + FileName(i), small);
    tree.File("16x16/small.png", MakePng(16, 16));
    OpenAppOn(tree.Root);
    const std::string large = MakePng(24, 24);
    for (int i = 0; i < Files; ++i) {
        std::string path = tree / ("32x32/many/" + FileName(i));
        if (FateOf(i) == Fate::Goes)
            ASSERT_EQ(unlink(path.c_str()), 0);
        else if (FateOf(i) == Fate::Grows)
            tree.File("32x32/many/" + FileName(i), large);
    }
}

struct TickSlicesTest : ::testing::Test {
    void TearDown() override { CloseApp(); }
};

TEST_F(TickSlicesTest, RowsOfFilesChangedBeforeTheTickShowTheFilesAsTheyAreNow)
{
    TempTree tree;
    OpenOnChangingFolder(tree);
    DuringTick during([] {});
    ASSERT_TRUE(WaitForIconCount(60000));
    EXPECT_TRUE(during.Ran) << "the tick never ran the window's loop";
    EXPECT_EQ(StatusText(), "Icons: " + std::to_string(Files));
    TickSlices slices = LastTickSlices();
    EXPECT_LE(slices.MostRows, RowsPerSlice);
    // the files written anew are read again, whenever they were read first: their rows
    // alone need this many slices
    EXPECT_GE(slices.Slices, (size_t(Files / 3) + RowsPerSlice - 1) / RowsPerSlice);

    GtkTreeModel* model = GTK_TREE_MODEL(Ui.IconStore);
    ASSERT_EQ(IconRowCount(), Files);
    for (int i = 0; i < Files; ++i) {
        IconRowRead row = ReadIconRow(model, i);
        ASSERT_EQ(row.Name, FileName(i));
        int side = FateOf(i) == Fate::Goes ? 0 : FateOf(i) == Fate::Grows ? 24 : 8;
        ASSERT_EQ(row.Width, side) << row.Name;
        ASSERT_EQ(row.Height, side) << row.Name;
    }
}

// While a rescan's tick writes its rows, the findings and the pictures held are still those
// of the rows shown before: a row written has no tooltip and no picture until the tick is done.
TEST_F(TickSlicesTest, RowsWrittenAtARescansTickTakeNothingOfTheRowsBefore)
{
    TempTree tree;
    tree.File("32x32/a.png", MakePng(48, 48));   // a finding, and a picture, on row 0
    const std::string small = MakePng(8, 8);
    for (int i = 0; i < Files; ++i)
        tree.File("16x16/" + FileName(i), small);
    OpenAppOn(tree.Root);
    ASSERT_TRUE(WaitForIconCount(60000));
    ASSERT_TRUE(PumpUntil([] { return !FindingsPending() && !IconPicturesPending(); }));
    ASSERT_FALSE(App.IconFindings.Rows.at(0).empty());

    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), 0);
    ASSERT_TRUE(PumpUntil([] { return StatusText() == "Wait - update iconfiles ..."; }));
    // written anew while the rescan's timer runs: its tick reads them again
    const std::string large = MakePng(24, 24);
    for (int i = 0; i < Files; ++i)
        tree.File("16x16/" + FileName(i), large);
    bool tooltip = true, picture = true;
    DuringTick during([&tooltip, &picture] {
        GtkTreePath* first = gtk_tree_path_new_first();
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(Ui.IconList), first, nullptr, FALSE);
        gtk_tree_path_free(first);
        GtkTooltip* asked = GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
        gboolean answered = FALSE;
        g_signal_emit_by_name(Ui.IconList, "query-tooltip", 0, 0, TRUE, asked, &answered);
        g_object_unref(asked);
        tooltip = answered;
        GdkPixbuf* drawn = IconPictureToDraw(0, Ui.IconList);
        picture = drawn != nullptr;
        if (drawn)
            g_object_unref(drawn);
    });
    ASSERT_TRUE(WaitForIconCount(60000));
    EXPECT_TRUE(during.Ran);
    EXPECT_FALSE(tooltip) << "the rescan's first row answered with the finding of the row before";
    EXPECT_FALSE(picture) << "the rescan's first row was drawn with the picture of the row before";
    EXPECT_EQ(StatusText(), "Icons: " + std::to_string(Files));
}

// A close asked for while the rows are written, and a click on the link toggle: each waits
// for the tick, which shows every row, and then is carried out.
TEST_F(TickSlicesTest, WhatTheUserDoesDuringTheTickWaitsForItAndIsCarriedOut)
{
    struct Case {
        const char* Name;
        std::function<void()> Act;
        std::function<bool()> Done;
    };
    const Case cases[] = {
        {"close",
         [] {
             GdkEvent* event = gdk_event_new(GDK_DELETE);
             event->any.window = GDK_WINDOW(g_object_ref(Ui.MainWindow->window));
             gtk_main_do_event(event);
             gdk_event_free(event);
         },
         [] { return App.QuitRequested != 0; }},
        {"link toggle", [] { gtk_button_clicked(GTK_BUTTON(Ui.LinkToggle)); },
         // the rescan walks the folder as it is now
         [] { return !LinksWanted() && StatusText() == "Icons: " + std::to_string(StayingFiles()) &&
                     !WindowTimerRunning(RescanTimer) && EventQueue.empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempTree tree;
        OpenOnChangingFolder(tree);
        std::string statusAfterTick;
        DuringTick during(c.Act);
        ASSERT_TRUE(PumpUntil([&] {
            if (statusAfterTick.empty() && !WindowTimerRunning(StartupFillTimer) && !IconListFilling())
                statusAfterTick = StatusText();
            return c.Done();
        }, 60000));
        EXPECT_TRUE(during.Ran);
        EXPECT_EQ(statusAfterTick, "Icons: " + std::to_string(Files));
        CloseApp();
    }
}

} // namespace

// Large pictures in the real window: every row listed at its picture's size, each picture
// drawn when its row is on screen, and the program's memory held to its budget.
#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "gui_fixture.h"
#include "sanitizer_build.h"
#include "icon_row_reader.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "temp_tree.h"

#include <cstdio>
#include <gtest/gtest.h>


namespace {

constexpr int LargeSide = 4096;
constexpr int LargeCount = 12;   // 576 MiB of pixels if all were held
#if GLIMMER_ASAN
// the sanitizer's shadow memory and its quarantine of freed blocks come on top
constexpr long PeakLimitKiB = 900L * 1024;
#elif GLIMMER_TSAN
// ThreadSanitizer's shadow memory is several times what the program maps, and it keeps
// every thread's freed blocks for a while
constexpr long PeakLimitKiB = 1500L * 1024;
#else
constexpr long PeakLimitKiB = 300L * 1024;
#endif

struct PictureMemoryTest : ::testing::Test {
    TempTree Tree;
    void SetUp() override
    {
        for (int i = 0; i < LargeCount; ++i)
            Tree.File("32x32/large/l" + std::to_string(10 + i) + ".png", MakeCheckerPng(LargeSide, i));
        Tree.File("32x32/small/a-small.png", MakePng(24, 20));
        Tree.File("32x32/small/a-changed.png", MakePng(30, 30));
        Tree.File("32x32/small/a-broken.png", "not a picture");
    }
    void TearDown() override { CloseApp(); }
};

GtkTreeView* View()
{
    return GTK_TREE_VIEW(Ui.IconList);
}

void ScrollToRow(int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_scroll_to_cell(View(), path, nullptr, TRUE, 0.0f, 0.0f);
    gtk_tree_path_free(path);
}

bool WaitForPictures()
{
    ProcessGtk(20);
    return PumpUntil([] { return !IconPicturesPending(); }, 60000);
}

int RowHeight(int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(View(), path, nullptr, &area);
    gtk_tree_path_free(path);
    return area.height;
}

struct Shown {
    int Width = 0, Height = 0;   // the size the row was given; 0 without a picture
    GdkPixbuf* Pixels = nullptr; // what is held to draw; the caller unrefs
};

Shown ShownAt(int row)
{
    Shown shown;
    GtkTreeIter iter;
    gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(Ui.IconStore), &iter, nullptr, row);
    IconRowPictureSize(GTK_TREE_MODEL(Ui.IconStore), &iter, shown.Width, shown.Height);
    shown.Pixels = IconRowPicture(GTK_TREE_MODEL(Ui.IconStore), &iter);
    return shown;
}

} // namespace

TEST_F(PictureMemoryTest, EveryLargePictureIsShownAtItsSizeWithinTheBudget)
{
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());
    ASSERT_EQ(IconRowCount(), LargeCount + 3);
    ASSERT_TRUE(WaitForPictures());
    // rows in name order: a-broken, a-changed, a-small, then the large ones
    EXPECT_EQ(RowText(2, IconNameColumn), "a-small.png");
    Shown small = ShownAt(2);
    ASSERT_NE(small.Pixels, nullptr) << "the first rows are drawn at once";
    EXPECT_EQ(gdk_pixbuf_get_width(small.Pixels), 24);
    g_object_unref(small.Pixels);
    int changedHeight = RowHeight(1);

    for (int i = 0; i < LargeCount; ++i) {
        SCOPED_TRACE(i);
        int row = 3 + i;
        ScrollToRow(row);
        ASSERT_TRUE(WaitForPictures());
        Shown large = ShownAt(row);
        EXPECT_EQ(large.Width, LargeSide);
        EXPECT_EQ(large.Height, LargeSide);
        EXPECT_GE(RowHeight(row), LargeSide);
        EXPECT_LT(RowHeight(row), LargeSide + 16);
        ASSERT_NE(large.Pixels, nullptr) << "a row on screen has its pixels";
        ASSERT_EQ(gdk_pixbuf_get_width(large.Pixels), LargeSide);
        ASSERT_EQ(gdk_pixbuf_get_height(large.Pixels), LargeSide);
        // the checker's first pixel is white for an even picture, black for an odd one
        const guchar* pixels = gdk_pixbuf_get_pixels(large.Pixels);
        EXPECT_EQ(pixels[0], i % 2 ? 0 : 255);
        EXPECT_EQ(pixels[3], i % 2 ? 255 : 0);
        g_object_unref(large.Pixels);
        EXPECT_LE(IconPictureBytesHeld(), PicturePixelBudget + 2 * size_t{LargeSide} * LargeSide * 3);
    }

    // a file rewritten at another size after the fill: its row keeps the size it was
    // listed with and shows no picture, never one of a different size
    Tree.File("32x32/small/a-changed.png", MakePng(60, 90));
    ScrollToRow(0);
    ASSERT_TRUE(WaitForPictures());
    Shown changed = ShownAt(1);
    EXPECT_EQ(changed.Width, 30);
    EXPECT_EQ(RowHeight(1), changedHeight);
    EXPECT_TRUE(changed.Pixels == nullptr || gdk_pixbuf_get_height(changed.Pixels) == 30);
    if (changed.Pixels)
        g_object_unref(changed.Pixels);
    Shown broken = ShownAt(0);
    EXPECT_EQ(broken.Width, 0);
    EXPECT_EQ(broken.Pixels, nullptr);

    long peak = StatusKilobytes("VmHWM:");
    printf("[figure] %d pictures of %dx%d: peak memory VmHWM %ld MiB\n", LargeCount, LargeSide, LargeSide,
           peak / 1024);
    RecordProperty("VmHWM_kB", std::to_string(peak));
    EXPECT_LT(peak, PeakLimitKiB) << "the pixels of rows out of view are not all kept";
}

// Rescans over the large tree give back what the rescan before took: the peak stays
// within the budget however often the list is filled and drawn again.
TEST_F(PictureMemoryTest, RescansStayWithinTheBudget)
{
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ClickWidget(Ui.LinkToggle, 14, 14);
        ASSERT_TRUE(PumpUntil([] { return StatusText() == "Wait - update iconfiles ..."; }, 10000));
        ASSERT_TRUE(WaitForIconCount());
        ASSERT_EQ(IconRowCount(), LargeCount + 3);
        ScrollToRow(3 + i);
        ASSERT_TRUE(WaitForPictures());
    }
    long peak = StatusKilobytes("VmHWM:");
    printf("[figure] 10 rescans of %d pictures of %dx%d: peak memory VmHWM %ld MiB\n", LargeCount, LargeSide,
           LargeSide, peak / 1024);
    EXPECT_LT(peak, PeakLimitKiB);
}

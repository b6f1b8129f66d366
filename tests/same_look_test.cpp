// The window looks exactly as with GTK's stock cells, pixel for pixel: screenshots of the
// program on the Oxygen theme (package oxygen-icon-theme) in its own look and in the
// reference look, at the top of the list and after searches that jump into the middle and
// to the end.
#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "gui_fixture.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "reference_look.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const char* const OxygenTheme = "/usr/share/icons/oxygen/";

struct Screenshot {
    int Width = 0;
    int Height = 0;
    std::vector<guchar> Pixels;   // RGB, rows packed
    GdkPixbuf* Picture = nullptr;   // kept to be saved when the comparison fails
};

void FreeScreenshot(Screenshot& shot)
{
    if (shot.Picture)
        g_object_unref(shot.Picture);
    shot.Picture = nullptr;
}

bool LowestIdleRan = false;

gboolean OnLowestIdle(gpointer)
{
    LowestIdleRan = true;
    return FALSE;
}

// The program's loop until it has nothing left to do: no event queued, no timer running,
// no GTK source of any priority above the lowest ready (the tree view sizes its rows in an
// idle of its own), every picture on screen drawn, and the X server done with the drawing.
bool WaitUntilIdle()
{
    gint64 deadline = g_get_monotonic_time() + 120 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
        LowestIdleRan = false;
        g_idle_add_full(G_PRIORITY_LOW, OnLowestIdle, nullptr, nullptr);
        if (!PumpUntil([] { return LowestIdleRan; }, 120000))
            return false;
        if (!EventQueue.empty() || WindowTimerRunning(StartupFillTimer) || WindowTimerRunning(RescanTimer) ||
            IconPicturesPending())
            continue;
        gdk_display_sync(gdk_display_get_default());
        if (!gtk_events_pending())
            return true;
    }
    return false;
}

// As the program starts, in the look asked for.
void OpenInLook(const std::string& baseFolder, bool reference)
{
    ClearAppState();
    EventQueue.clear();
    EventMuteDepth = 0;
    OpenOnBaseFolder(baseFolder);
    if (reference)
        UseReferenceLook();
}

// The window's own area, without the window manager's frame.
Screenshot TakeScreenshot()
{
    Screenshot shot;
    GdkWindow* window = Ui.MainWindow->window;
    gdk_drawable_get_size(window, &shot.Width, &shot.Height);
    shot.Picture = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, shot.Width, shot.Height);
    if (!shot.Picture)
        return shot;
    int stride = gdk_pixbuf_get_rowstride(shot.Picture);
    int channels = gdk_pixbuf_get_n_channels(shot.Picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot.Picture);
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x)
            for (int c = 0; c < 3; ++c)
                shot.Pixels.push_back(pixels[y * stride + x * channels + c]);
    return shot;
}

int SelectedRow()
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList)), &model, &iter))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

// What a state of the window is: how it is reached from the filled list.
struct Step {
    const char* Name;
    double RowAt;   // search for a name that takes the search to this fraction of the list; < 0: none
};

const Step Steps[] = {{"top", -1}, {"middle", 0.5}, {"end", 1.0}};

// The row the search selects for text: the first whose name holds it, letters in any case.
int FirstRowHolding(const std::string& text)
{
    for (int row = 0; row < IconRowCount(); ++row)
        if (strcasestr(RowText(row, IconNameColumn).c_str(), text.c_str()))
            return row;
    return -1;
}

// A name that the search finds at its own row, the nearest to the given row: going down
// from it, or up when it is the last.
std::string NameFoundAt(int row)
{
    int rows = IconRowCount();
    int step = row == rows - 1 ? -1 : 1;
    for (int at = row; at >= 0 && at < rows; at += step) {
        std::string name = RowText(at, IconNameColumn);
        if (FirstRowHolding(name) == at)
            return name;
    }
    return RowText(row, IconNameColumn);
}

// A user's pick in the drop-down, which starts a rescan.
bool PickSizeFolder(const std::string& name)
{
    std::vector<std::string> items = ComboItems();
    auto item = std::find(items.begin(), items.end(), name);
    if (item == items.end())
        return false;
    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), static_cast<gint>(item - items.begin()));
    return true;
}

struct Shots {
    int Rows = 0;
    std::vector<int> Selected;   // the selected row after each step
    std::vector<Screenshot> Screenshots;
    std::vector<std::string> Names;   // of the screenshots, in order
    ~Shots()
    {
        for (Screenshot& shot : Screenshots)
            FreeScreenshot(shot);
    }
};

struct LookCase {
    const char* Name;
    const char* BaseFolder;
    const char* SizeFolder;   // picked in the drop-down after the start-up fill; null: none
    std::vector<const char*> Then;   // picked after the searches, a screenshot after each
};

// Opens the window, fills it as a user would, and takes a screenshot after each step.
void ShootSteps(const LookCase& look, bool reference, Shots& shots)
{
    const std::string baseFolder = look.BaseFolder;
    const char* sizeFolder = look.SizeFolder;
    OpenInLook(baseFolder, reference);
    // wide enough for the three columns, and wholly on the screen
    gtk_window_move(GTK_WINDOW(Ui.MainWindow), 0, 0);
    gtk_window_resize(GTK_WINDOW(Ui.MainWindow), 1590, 1100);
    ASSERT_TRUE(WaitUntilIdle());
    if (sizeFolder) {
        ASSERT_TRUE(PickSizeFolder(sizeFolder));
        ASSERT_TRUE(WaitUntilIdle());
    }
    shots.Rows = IconRowCount();
    ASSERT_GT(shots.Rows, 100) << "the Oxygen theme is missing: install oxygen-icon-theme";
    for (const Step& step : Steps) {
        if (step.RowAt >= 0) {
            int row = std::min(shots.Rows - 1, static_cast<int>(step.RowAt * shots.Rows));
            gtk_entry_set_text(GTK_ENTRY(Ui.SearchEntry), NameFoundAt(row).c_str());
            ASSERT_TRUE(WaitUntilIdle());
        }
        shots.Selected.push_back(SelectedRow());
        shots.Screenshots.push_back(TakeScreenshot());
        shots.Names.push_back(std::string(look.Name) + "-" + step.Name);
        ASSERT_NE(shots.Screenshots.back().Picture, nullptr);
    }
    // each fill fits the columns to its own rows, in both looks
    for (const char* size : look.Then) {
        ASSERT_TRUE(PickSizeFolder(size)) << size;
        ASSERT_TRUE(WaitUntilIdle());
        shots.Screenshots.push_back(TakeScreenshot());
        shots.Names.push_back(std::string(look.Name) + "-then-" + size);
        ASSERT_NE(shots.Screenshots.back().Picture, nullptr);
    }
}

// Fails on the first differing pixel; both pictures are then saved next to the test.
void ExpectSamePixels(const Screenshot& own, const Screenshot& reference, const std::string& name)
{
    ASSERT_EQ(own.Width, reference.Width) << name;
    ASSERT_EQ(own.Height, reference.Height) << name;
    size_t differing = 0;
    int left = own.Width, top = own.Height, right = -1, bottom = -1;
    for (int y = 0; y < own.Height; ++y)
        for (int x = 0; x < own.Width; ++x) {
            size_t at = (static_cast<size_t>(y) * own.Width + x) * 3;
            if (std::equal(&own.Pixels[at], &own.Pixels[at] + 3, &reference.Pixels[at]))
                continue;
            ++differing;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    if (differing) {
        gdk_pixbuf_save(own.Picture, ("same-look-" + name + "-own.png").c_str(), "png", nullptr, nullptr);
        gdk_pixbuf_save(reference.Picture, ("same-look-" + name + "-reference.png").c_str(), "png", nullptr,
                        nullptr);
    }
    EXPECT_EQ(differing, 0u) << name << ": pixels differ within x " << left << "-" << right << ", y " << top
                             << "-" << bottom << "; saved as same-look-" << name << "-*.png";
}

// The 32x32 folder has rows of one height, and then the wider 64x64 and the narrower
// 16x16; the whole tree as one size folder, rows from 8 to 256 pixels high, and links in
// their colour with their targets.
const LookCase Cases[] = {
    {"oxygen-32x32", "/usr/share/icons/oxygen/base/", nullptr, {"64x64", "16x16"}},
    {"oxygen-whole", OxygenTheme, "base", {}},
};

struct SameLookTest : ::testing::Test {
    void SetUp() override
    {
        // nothing on screen may change between two screenshots of the same state
        g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
        GdkDisplay* display = gdk_display_get_default();
        gdk_display_warp_pointer(display, gdk_display_get_default_screen(display), 0, 0);
    }
    void TearDown() override { CloseApp(); }
};

} // namespace

TEST_F(SameLookTest, TheListLooksAsWithGtksOwnCells)
{
    for (const LookCase& look : Cases) {
        SCOPED_TRACE(look.Name);
        Shots reference;
        ShootSteps(look, true, reference);
        CloseApp();
        ASSERT_FALSE(HasFatalFailure());
        Shots own;
        ShootSteps(look, false, own);
        CloseApp();
        ASSERT_FALSE(HasFatalFailure());

        ASSERT_EQ(own.Rows, reference.Rows);
        EXPECT_EQ(own.Selected, reference.Selected);
        // the searches did jump: into the middle half, and into the last tenth
        EXPECT_GT(own.Selected[1], own.Rows / 4);
        EXPECT_LT(own.Selected[1], own.Rows * 3 / 4);
        EXPECT_GT(own.Selected[2], own.Rows * 9 / 10);
        ASSERT_EQ(own.Screenshots.size(), reference.Screenshots.size());
        for (size_t i = 0; i < own.Screenshots.size(); ++i)
            ExpectSamePixels(own.Screenshots[i], reference.Screenshots[i], own.Names[i]);
    }
}

// The size drop-down at thousands of items, in a real window: it pops up a list from its
// face, as GTK's own drop-down does, an item far down is picked with the pointer, the keys
// and the wheel, a pick asks GTK to measure no item but the selected one, and the face
// looks as GTK's own, pixel for pixel.
#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/widgets/main_widgets.h"
#include "gui_fixture.h"
#include "sanitizer_build.h"
#include "scan/size_combo.h"
#include "scan/size_combo_face.h"
#include "temp_tree.h"

#include <cstdio>
#include <cstring>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

#if GLIMMER_ASAN
// the sanitizer's allocator records a whole stack for each of GTK's many small blocks
constexpr int ManyFolders = 3000;
#else
constexpr int ManyFolders = 20000;
#endif

struct SizeComboTest : ::testing::Test {
    TempTree Tree;
    std::vector<std::string> Names;
    void TearDown() override { CloseApp(); }

    // ManyFolders subfolders in many/, none of them 32x32: the start-up shows the first
    void OpenOnManyFolders()
    {
        char name[16];
        for (int i = 0; i < ManyFolders; ++i) {
            snprintf(name, sizeof name, "s%05d", i);
            Names.push_back(name);
            Tree.Folder(std::string("many/") + name);
        }
        OpenAppOn(Tree / "many/");
        ASSERT_TRUE(WaitForIconCount(60000));
        ASSERT_TRUE(WaitForSteadyRows());
    }
};

int Active()
{
    return gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo));
}

// The item the face shows, -1 for none.
int FaceRow()
{
    GtkWidget* view = SizeFaceView();
    GtkTreePath* path = view ? gtk_cell_view_get_displayed_row(GTK_CELL_VIEW(view)) : nullptr;
    int row = path ? gtk_tree_path_get_indices(path)[0] : -1;
    if (path)
        gtk_tree_path_free(path);
    return row;
}

bool PopupShown()
{
    gboolean shown = FALSE;
    g_object_get(Ui.SizeCombo, "popup-shown", &shown, nullptr);
    return shown;
}

// The tree view of the drop-down's popup: GTK keeps it in a popup window of its own, the
// one that shows the drop-down's model.
GtkTreeView* PopupList()
{
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(Ui.SizeCombo));
    GtkTreeView* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window && !found; window = window->next) {
        GtkWidget* scroll = gtk_bin_get_child(GTK_BIN(window->data));
        GtkWidget* view = GTK_IS_SCROLLED_WINDOW(scroll) ? gtk_bin_get_child(GTK_BIN(scroll)) : nullptr;
        if (view && GTK_IS_TREE_VIEW(view) && gtk_tree_view_get_model(GTK_TREE_VIEW(view)) == model)
            found = GTK_TREE_VIEW(view);
    }
    g_list_free(windows);
    return found;
}

int PopupCursorRow(GtkTreeView* list)
{
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(list, &path, nullptr);
    int row = path ? gtk_tree_path_get_indices(path)[0] : -1;
    if (path)
        gtk_tree_path_free(path);
    return row;
}

bool RowInView(GtkTreeView* list, int row)
{
    GtkTreePath* first = nullptr;
    GtkTreePath* last = nullptr;
    bool shown = gtk_tree_view_get_visible_range(list, &first, &last) &&
                 gtk_tree_path_get_indices(first)[0] < row && row < gtk_tree_path_get_indices(last)[0];
    if (first)
        gtk_tree_path_free(first);
    if (last)
        gtk_tree_path_free(last);
    return shown;
}

void ClickFace()
{
    ClickWidget(Ui.SizeCombo, 20, Ui.SizeCombo->allocation.height / 2);
}

bool WaitForRescanTo(const std::string& name)
{
    return PumpUntil([&] {
        return App.SizeFolder == name + "/" && StatusText().rfind("Icons: ", 0) == 0 &&
               !WindowTimerRunning(RescanTimer);
    }, 30000);
}

// A click on the face pops the list up; End goes to the last item, and a click on an item
// a few above it picks that one, which the face then shows and the list is rescanned for.
// The keys and the wheel on the closed drop-down move on from there.
TEST_F(SizeComboTest, TheListPopsUpFromTheFaceAndAnItemFarDownIsPicked)
{
    OpenOnManyFolders();
    ASSERT_NE(SizeFaceView(), nullptr);
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(FaceRow(), 0);

    ClickFace();
    ASSERT_TRUE(PumpUntil(PopupShown, 10000)) << "a click on the face opens no list";
    GtkTreeView* list = PopupList();
    ASSERT_NE(list, nullptr);
    SendXdotoolKeys("End");
    ASSERT_TRUE(PumpUntil([&] { return PopupCursorRow(list) == ManyFolders - 1; }, 10000));
    const int picked = ManyFolders - 4;
    ASSERT_TRUE(PumpUntil([&] { return RowInView(list, picked); }, 10000)) << "End did not scroll to the end";
    GtkTreePath* path = gtk_tree_path_new_from_indices(picked, -1);
    GdkRectangle cell;
    gtk_tree_view_get_cell_area(list, path, nullptr, &cell);
    gtk_tree_path_free(path);
    int x = 0, y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(list, cell.x + 10, cell.y + cell.height / 2, &x, &y);
    ClickWidget(GTK_WIDGET(list), x, y);
    ASSERT_TRUE(WaitForRescanTo(Names[picked]));
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Active(), picked);
    EXPECT_EQ(FaceRow(), picked);

    // Up on the focused drop-down, then the wheel down twice over its face
    FocusWidget(Ui.SizeCombo);
    gtk_widget_grab_focus(Ui.SizeCombo);
    PressKey(Ui.SizeCombo, GDK_Up);
    ASSERT_TRUE(WaitForRescanTo(Names[picked - 1]));
    EXPECT_EQ(FaceRow(), picked - 1);
    ClickFace();
    ASSERT_TRUE(PumpUntil(PopupShown, 10000));
    SendXdotoolKeys("Escape");
    ASSERT_TRUE(PumpUntil([] { return !PopupShown(); }, 10000));
    EXPECT_EQ(Active(), picked - 1) << "Escape picks nothing";
    for (int turn = 0; turn < 2; ++turn)
        ClickWidget(Ui.SizeCombo, 20, Ui.SizeCombo->allocation.height / 2, 5);
    ASSERT_TRUE(WaitForRescanTo(Names[picked + 1]));
    EXPECT_EQ(FaceRow(), picked + 1);

    // a few folders: GTK's own face and its menu again
    Tree.Folder("few/16x16");
    Tree.Folder("few/32x32");
    App.BaseFolder = Tree / "few/";
    FillSizeCombo();
    EXPECT_EQ(SizeFaceView(), nullptr);
    SelectSizeEntry(Ui.SizeCombo, "32x32");
    ASSERT_TRUE(PumpUntil([] { return gtk_widget_get_mapped(gtk_bin_get_child(GTK_BIN(Ui.SizeCombo))); }, 10000));
    ASSERT_TRUE(WaitForSteadyRows());
    ClickWidget(Ui.SizeCombo, 20, Ui.SizeCombo->allocation.height / 2);
    ASSERT_TRUE(PumpUntil(PopupShown, 10000));
    SendXdotoolKeys("Up Return");
    ASSERT_TRUE(WaitForRescanTo("16x16"));
}

int CellNotifications = 0;

void OnCellNotify(GObject*, GParamSpec*, gpointer)
{
    ++CellNotifications;
}

// GTK's own face asks the drop-down's cell for every item whenever the drop-down's size is
// asked for, after each pick: thousands of items set and measured. This face asks for
// none of them.
TEST_F(SizeComboTest, APickAsksTheCellForNoItem)
{
    OpenOnManyFolders();
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(Ui.SizeCombo));
    ASSERT_NE(cells, nullptr);
    gulong handler = g_signal_connect(cells->data, "notify", G_CALLBACK(OnCellNotify), nullptr);
    CellNotifications = 0;
    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), ManyFolders / 2);
    ASSERT_TRUE(WaitForRescanTo(Names[ManyFolders / 2]));
    ASSERT_TRUE(WaitForSteadyRows());
    g_signal_handler_disconnect(cells->data, handler);
    g_list_free(cells);
    EXPECT_LT(CellNotifications, 10);
    EXPECT_EQ(FaceRow(), ManyFolders / 2);
}

// The drop-down's area in the window, as the X server shows it, in RGB.
std::vector<guchar> Pixels(GtkWidget* widget)
{
    GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, widget->window, nullptr, widget->allocation.x,
                                                   widget->allocation.y, 0, 0, widget->allocation.width,
                                                   widget->allocation.height);
    std::vector<guchar> pixels;
    if (!shot)
        return pixels;
    int rowBytes = gdk_pixbuf_get_n_channels(shot) * gdk_pixbuf_get_width(shot);
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
        const guchar* row = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot);
        pixels.insert(pixels.end(), row, row + rowBytes);
    }
    g_object_unref(shot);
    return pixels;
}

// More than one colour: something drawn on the background.
bool Drawn(const std::vector<guchar>& pixels)
{
    for (size_t i = 3; i < pixels.size(); ++i)
        if (pixels[i] != pixels[i % 3])
            return true;
    return false;
}

// Beside the program's drop-down, one of GTK's own in the same place of a window like it,
// in the list form by the same style, with the same item selected: the two look the same.
TEST_F(SizeComboTest, TheFaceLooksAsGtksOwn)
{
    // the pointer away from where the windows come: over one it lights up what it rests on
    // or brings up its tooltip, which would show in the screenshots
    RunCommand("xdotool mousemove 1590 1190");
    OpenOnManyFolders();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_fixed_set_has_window(GTK_FIXED(fixed), TRUE);
    gtk_container_add(GTK_CONTAINER(window), fixed);
    GtkWidget* box = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    GtkWidget* stock = gtk_combo_box_new_text();
    gtk_widget_set_name(stock, gtk_widget_get_name(Ui.SizeCombo));
    gtk_container_add(GTK_CONTAINER(box), stock);
    gtk_widget_set_size_request(box, Ui.SizeComboBox->allocation.width, Ui.SizeComboBox->allocation.height);
    gtk_fixed_put(GTK_FIXED(fixed), box, Ui.SizeComboBox->allocation.x, Ui.SizeComboBox->allocation.y);
    for (int i = 0; i < 3; ++i)
        gtk_combo_box_append_text(GTK_COMBO_BOX(stock), Names[static_cast<size_t>(i)].c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(stock), 2);
    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), 2);
    ASSERT_TRUE(WaitForRescanTo(Names[2]));
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 100);
    // below the main window: a window over it would show in its screenshot
    gtk_window_move(GTK_WINDOW(window), 0, 1000);
    gtk_widget_show_all(window);
    gtk_window_set_focus(GTK_WINDOW(window), nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        int x = 0, y = 0;
        gdk_window_get_origin(stock->window, &x, &y);
        return gtk_widget_get_mapped(stock) && stock->allocation.width > 1 && y >= 900;
    }, 10000)) << "the window of GTK's own drop-down is not where it was put";
    ASSERT_TRUE(WaitForSteadyRows());
    gboolean list = FALSE;
    gtk_widget_style_get(stock, "appears-as-list", &list, nullptr);
    ASSERT_TRUE(list) << "GTK's own drop-down is not in the list form";
    // the two windows are drawn when the X server gets to them: both are taken once each has
    // shown more than its background and stayed the same for a while
    std::vector<guchar> own, gtks;
    gint64 changed = g_get_monotonic_time();
    ASSERT_TRUE(PumpUntil([&] {
        gdk_display_sync(gdk_display_get_default());
        std::vector<guchar> nowOwn = Pixels(Ui.SizeCombo), nowGtks = Pixels(stock);
        if (nowOwn != own || nowGtks != gtks)
            changed = g_get_monotonic_time();
        own.swap(nowOwn);
        gtks.swap(nowGtks);
        return Drawn(own) && Drawn(gtks) && g_get_monotonic_time() - changed > 300000;
    }, 20000));
    gtk_widget_destroy(window);
    EXPECT_TRUE(own == gtks) << "the faces differ";
}

} // namespace

// Takes the README's screenshots: the window on a real theme, its popup menu, and the
// window of one icon in every size folder.
// Run under an X server with a window manager (tools/take-screenshots does that).
#include "app/main_window.h"
#include "app/widgets/widget_ops.h"
#include "list/icon_selection.h"
#include "list/sizes_window.h"
#include "gui_driver.h"

#include <algorithm>
#include <clocale>
#include <gtk/gtk.h>
#include <string>

namespace {

// The window with its frame, plus margin below and right for a popup menu.
bool SaveScreen(const std::string& file, int extraWidth, int extraHeight, GtkWidget* window = Ui.MainWindow)
{
    GdkRectangle frame;
    gdk_window_get_frame_extents(window->window, &frame);
    GdkWindow* root = gdk_get_default_root_window();
    int screenWidth = gdk_screen_width();
    int screenHeight = gdk_screen_height();
    int width = std::min(frame.width + extraWidth, screenWidth - frame.x);
    int height = std::min(frame.height + extraHeight, screenHeight - frame.y);
    GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, root, nullptr, frame.x, frame.y, 0, 0, width, height);
    if (!shot)
        return false;
    bool saved = gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}

void RightClickSelectedRow()
{
    int row = SelectedIconRow();
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell;
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(Ui.IconList), path, nullptr, &cell);
    gtk_tree_path_free(path);
    int x = 0;
    int y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(Ui.IconList), 120, cell.y + cell.height / 2, &x,
                                                      &y);
    PressWidget(Ui.IconList, x, y, 3);
    PumpFor(50);
    ReleaseWidget(Ui.IconList, x, y, 3);
    PumpFor(400);
}

} // namespace

int main(int argc, char** argv)
{
    std::string base = argc > 1 ? argv[1] : "/usr/share/icons/oxygen/base/";
    std::string folder = argc > 2 ? argv[2] : ".";
    setlocale(LC_ALL, "");
    if (!gtk_init_check(&argc, &argv))
        return 1;
    OpenAppOn(base);
    WaitForIconCount(20000);
    // wide enough for the link column
    gtk_window_resize(GTK_WINDOW(Ui.MainWindow), 1340, 640);
    PumpFor(500);
    TypeText(Ui.SearchEntry, "folder-o");
    PumpFor(1500);
    bool ok = SaveScreen(folder + "/screenshot-window.png", 0, 0);
    // the popup on a symbolic link, where both items are active
    SetEntryTextMuted(Ui.SearchEntry, "");
    TypeText(Ui.SearchEntry, "folder-mus");
    PumpFor(1000);
    RightClickSelectedRow();
    ok = SaveScreen(folder + "/screenshot-popup.png", 0, 0) && ok;
    gtk_menu_popdown(GTK_MENU(Ui.IconPopupMenu));
    // one icon in every size folder, opened by Enter on its row
    SetEntryTextMuted(Ui.SearchEntry, "");
    TypeText(Ui.SearchEntry, "folder-orange");
    PumpFor(1000);
    FocusWidget(Ui.IconList);
    SendXdotoolKeys("Return");
    PumpUntil([] { return SizesUi.Window && gtk_widget_get_mapped(SizesUi.Window) && !SizesFindingsPending(); },
              10000);
    gtk_window_resize(GTK_WINDOW(SizesUi.Window), 1580, 460);
    PumpFor(1000);
    ok = SaveScreen(folder + "/screenshot-sizes.png", 0, 0, SizesUi.Window) && ok;
    CloseApp();
    return ok ? 0 : 1;
}

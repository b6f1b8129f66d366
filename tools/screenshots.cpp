// Takes the README's screenshots: the window on a real theme, and its popup menu.
// Run under an X server with a window manager (tools/take-screenshots does that).
#include "app/app_state.h"
#include "app/dispatch.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "app/widget_ops.h"

#include <clocale>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <string>

namespace {

gboolean KeepWaking(gpointer)
{
    return TRUE;
}

// The program's own loop, for a while or until done holds.
template <typename Done> void RunLoop(int ms, Done done)
{
    guint waker = g_timeout_add(10, KeepWaking, nullptr);
    gint64 until = g_get_monotonic_time() + gint64(ms) * 1000;
    while (!done() && g_get_monotonic_time() < until) {
        App.CurrentEvent = static_cast<int>(WaitForEvent());
        DispatchEvent();
    }
    g_source_remove(waker);
}

void RunFor(int ms)
{
    RunLoop(ms, [] { return false; });
}

void TypeText(const char* text)
{
    gtk_window_present(GTK_WINDOW(Ui.MainWindow));
    RunFor(200);
    gtk_widget_grab_focus(Ui.SearchEntry);
    for (const char* p = text; *p; ++p) {
        guint key = gdk_unicode_to_keyval(static_cast<guint>(*p));
        gdk_test_simulate_key(Ui.SearchEntry->window, -1, -1, key, GdkModifierType(0), GDK_KEY_PRESS);
        gdk_test_simulate_key(Ui.SearchEntry->window, -1, -1, key, GdkModifierType(0), GDK_KEY_RELEASE);
        RunFor(60);
    }
}

// The window with its frame, plus margin below and right for a popup menu.
bool SaveScreen(const std::string& file, int extraWidth, int extraHeight)
{
    GdkRectangle frame;
    gdk_window_get_frame_extents(Ui.MainWindow->window, &frame);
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
    GdkWindow* bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(Ui.IconList));
    int x = 120;
    int y = cell.y + cell.height / 2;
    gdk_test_simulate_button(bin, x, y, 3, GdkModifierType(0), GDK_BUTTON_PRESS);
    RunFor(50);
    gdk_test_simulate_button(bin, x, y, 3, GdkModifierType(0), GDK_BUTTON_RELEASE);
    RunFor(400);
}

} // namespace

int main(int argc, char** argv)
{
    std::string base = argc > 1 ? argv[1] : "/usr/share/icons/oxygen/base/";
    std::string folder = argc > 2 ? argv[2] : ".";
    ClearAppState();
    setlocale(LC_ALL, "");
    if (!gtk_init_check(&argc, &argv))
        return 1;
    OpenOnBaseFolder(base);
    RunLoop(20000, [] {
        return std::string(gtk_label_get_text(GTK_LABEL(Ui.StatusLine))).rfind("Icons: ", 0) == 0 &&
               !WindowTimerRunning(StartupFillTimer) && !WindowTimerRunning(RescanTimer);
    });
    // wide enough for the link column
    gtk_window_resize(GTK_WINDOW(Ui.MainWindow), 1340, 640);
    RunFor(500);
    TypeText("folder-o");
    RunFor(1500);
    bool ok = SaveScreen(folder + "/screenshot-window.png", 0, 0);
    // the popup on a symbolic link, where both items are active
    SetEntryTextMuted(Ui.SearchEntry, "");
    TypeText("folder-mus");
    RunFor(1000);
    RightClickSelectedRow();
    ok = SaveScreen(folder + "/screenshot-popup.png", 0, 0) && ok;
    gtk_menu_popdown(GTK_MENU(Ui.IconPopupMenu));
    ReleaseResources();
    return ok ? 0 : 1;
}

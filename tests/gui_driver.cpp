// Drives the program's real window in an X server, without GoogleTest: opens it on a folder,
// runs its own loop, sends real X input and reads what X knows of its windows.
#include "gui_driver.h"

#include "app/core/app_state.h"
#include "app/dispatch.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"

#include <cerrno>
#include <gdk/gdkkeysyms.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
// last: X11 defines None and Bool as macros
#include <gdk/gdkx.h>

namespace {

gboolean KeepWaking(gpointer)
{
    return TRUE;
}

void SyncX()
{
    gdk_display_sync(gdk_display_get_default());
}

void PointAt(GtkWidget* widget, int x, int y, int& windowX, int& windowY, GdkWindow*& window)
{
    window = widget->window;
    windowX = x;
    windowY = y;
    if (!gtk_widget_get_has_window(widget)) {
        windowX += widget->allocation.x;
        windowY += widget->allocation.y;
    }
    // a tree view draws its rows in a child window below the headers
    if (GTK_IS_TREE_VIEW(widget)) {
        window = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget));
        int bx = 0;
        int by = 0;
        gtk_tree_view_convert_widget_to_bin_window_coords(GTK_TREE_VIEW(widget), x, y, &bx, &by);
        windowX = bx;
        windowY = by;
    }
}

void SendButton(GtkWidget* widget, int x, int y, int button, GdkEventType type)
{
    GdkWindow* window = nullptr;
    int wx = 0;
    int wy = 0;
    PointAt(widget, x, y, wx, wy, window);
    gdk_test_simulate_button(window, wx, wy, static_cast<guint>(button), GdkModifierType(0), type);
    SyncX();
}

} // namespace

void OpenAppOn(const std::string& baseFolder)
{
    ClearAppState();
    EventQueue.clear();
    EventMuteDepth = 0;
    OpenOnBaseFolder(baseFolder);
    // GTK alone, no dispatching: however slow the machine, the start-up fill's tick stays
    // queued, and the caller sees the window as the program left it before its loop
    gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!gtk_widget_get_mapped(Ui.MainWindow) && g_get_monotonic_time() < deadline)
        ProcessGtk(10);
    // the window manager places and focuses a mapped window a moment later; a click sent
    // before that can miss the window, however soon the start-up fill is done
    while (!gtk_window_has_toplevel_focus(GTK_WINDOW(Ui.MainWindow)) && g_get_monotonic_time() < deadline)
        ProcessGtk(10);
}

void CloseApp()
{
    ReleaseResources();
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    guint waker = g_timeout_add(10, KeepWaking, nullptr);
    gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    bool reached = done();
    while (!reached && g_get_monotonic_time() < deadline) {
        RunOneEvent();
        reached = done();
    }
    g_source_remove(waker);
    return reached;
}

void ProcessGtk(int ms)
{
    gint64 until = g_get_monotonic_time() + gint64(ms) * 1000;
    do {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        g_usleep(2000);
    } while (g_get_monotonic_time() < until);
}

void PumpFor(int ms)
{
    gint64 until = g_get_monotonic_time() + gint64(ms) * 1000;
    PumpUntil([until] { return g_get_monotonic_time() >= until; }, ms + 1000);
}

std::string StatusText()
{
    return gtk_label_get_text(GTK_LABEL(Ui.StatusLine));
}

bool WaitForIconCount(int timeoutMs)
{
    return PumpUntil(
        [] {
            return StatusText().rfind("Icons: ", 0) == 0 && !WindowTimerRunning(StartupFillTimer) &&
                   !WindowTimerRunning(RescanTimer);
        },
        timeoutMs);
}

int IconRowCount()
{
    return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(Ui.IconStore), nullptr);
}

std::string RowText(int row, int column)
{
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(Ui.IconStore), &iter, nullptr, row))
        return "<no row>";
    return IconRowText(GTK_TREE_MODEL(Ui.IconStore), &iter, column);
}

std::string RowRawText(int row, int rawColumn)
{
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(Ui.IconStore), &iter, nullptr, row))
        return "<no row>";
    return IconRowRawText(GTK_TREE_MODEL(Ui.IconStore), &iter, rawColumn);
}

// The row whose stored folder ends with folderEnd and whose stored name is name, or -1.
int IconRowOf(const std::string& folderEnd, const std::string& name)
{
    for (int row = 0; row < IconRowCount(); ++row) {
        std::string folder = RowRawText(row, IconRawPathColumn);
        if (RowRawText(row, IconRawNameColumn) == name && folder.size() >= folderEnd.size() &&
            folder.compare(folder.size() - folderEnd.size(), folderEnd.size(), folderEnd) == 0)
            return row;
    }
    return -1;
}

std::vector<std::string> ComboItems()
{
    std::vector<std::string> items;
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(Ui.SizeCombo));
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        items.push_back(text ? text : "");
        g_free(text);
    }
    return items;
}

void PressWidget(GtkWidget* widget, int x, int y, int button)
{
    SendButton(widget, x, y, button, GDK_BUTTON_PRESS);
}

void ReleaseWidget(GtkWidget* widget, int x, int y, int button)
{
    SendButton(widget, x, y, button, GDK_BUTTON_RELEASE);
}

void ClickWidget(GtkWidget* widget, int x, int y, int button)
{
    PressWidget(widget, x, y, button);
    ProcessGtk(20);
    ReleaseWidget(widget, x, y, button);
}

GdkRectangle IconRowArea(int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(Ui.IconList), path, nullptr, &area);
    gtk_tree_path_free(path);
    return area;
}

void IconRowPoint(int row, int binX, int& x, int& y)
{
    GdkRectangle area = IconRowArea(row >= 0 ? row : IconRowCount() - 1);
    int binY = row >= 0 ? area.y + area.height / 2 : area.y + area.height + 60;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(Ui.IconList), binX, binY, &x, &y);
}

void ClickIconRow(int row, int binX, int button)
{
    int x = 0;
    int y = 0;
    IconRowPoint(row, binX, x, y);
    ClickWidget(Ui.IconList, x, y, button);
}

void ClickWidgetMiddle(GtkWidget* widget)
{
    int x = widget->allocation.width / 2;
    int y = widget->allocation.height / 2;
    PressWidget(widget, x, y, 1);
    ReleaseWidget(widget, x, y, 1);
}

void SendKey(GtkWidget* window, guint keyval)
{
    gdk_test_simulate_key(window->window, -1, -1, keyval, GdkModifierType(0), GDK_KEY_PRESS);
    gdk_test_simulate_key(window->window, -1, -1, keyval, GdkModifierType(0), GDK_KEY_RELEASE);
    SyncX();
}

void TypeText(GtkWidget* focusTarget, const std::string& text)
{
    FocusWidget(focusTarget);
    for (const gchar* p = text.c_str(); *p; p = g_utf8_next_char(p))
        SendKey(focusTarget, gdk_unicode_to_keyval(g_utf8_get_char(p)));
}

void PressKey(GtkWidget* focusTarget, guint keyval)
{
    FocusWidget(focusTarget);
    SendKey(focusTarget, keyval);
}

void ClickEntryIcon(GtkWidget* entry, GtkEntryIconPosition icon, int button)
{
    int width = entry->allocation.width;
    int height = entry->allocation.height;
    int x = icon == GTK_ENTRY_ICON_PRIMARY ? 10 : width - 10;
    GdkWindow* window = entry->window;
    int wx = x;
    int wy = height / 2;
    if (!gtk_widget_get_has_window(entry)) {
        wx += entry->allocation.x;
        wy += entry->allocation.y;
    }
    gdk_test_simulate_button(window, wx, wy, static_cast<guint>(button), GdkModifierType(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(window, wx, wy, static_cast<guint>(button), GdkModifierType(0), GDK_BUTTON_RELEASE);
    SyncX();
}

void WindowPosition(GtkWidget* window, int& x, int& y)
{
    SyncX();
    gdk_window_get_root_origin(window->window, &x, &y);
}

unsigned long WindowXid(GtkWidget* window)
{
    return GDK_WINDOW_XID(window->window);
}

std::string XProperty(GtkWidget* window, const char* property)
{
    return RunCommand("xprop -id " + std::to_string(WindowXid(window)) + " " + property + " 2>&1");
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

bool RunTestInChild(const char* fullTestName, const char* variable, const std::string& value, std::string& why)
{
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    if (!self) {
        why = "this program's path is unknown";
        return false;
    }
    std::string filter = std::string("--gtest_filter=") + fullTestName;
    const gchar* argv[] = {self, filter.c_str(), nullptr};
    gchar** environment = g_environ_setenv(g_get_environ(), variable, value.c_str(), TRUE);
    gchar* output = nullptr;
    gchar* errors = nullptr;
    gint status = -1;
    bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), environment, GSpawnFlags(0), nullptr, nullptr,
                            &output, &errors, &status, nullptr);
    bool passed = ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    why = !ran ? "the child could not be started\n"
               : WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) + "\n" : std::string();
    why += std::string(output ? output : "") + (errors ? errors : "");
    g_free(output);
    g_free(errors);
    g_strfreev(environment);
    g_free(self);
    return passed;
}

void FocusWidget(GtkWidget* widget)
{
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    gtk_window_present(GTK_WINDOW(top));
    gint64 deadline = g_get_monotonic_time() + 3000 * 1000;
    while (!gtk_window_has_toplevel_focus(GTK_WINDOW(top)) && g_get_monotonic_time() < deadline)
        ProcessGtk(10);
    if (!gtk_widget_has_focus(widget))
        gtk_widget_grab_focus(widget);
}

// After a fill the list view lays its rows out when GTK is idle, and the window may still
// be taking its size: clicks wait until the rows stand still.
bool WaitForSteadyRows()
{
    auto sample = [] {
        GdkRectangle area = IconRowArea(IconRowCount() - 1);
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(Ui.IconList)), &x, &y);
        return std::vector<int>{area.y, area.height, x, y, Ui.IconList->allocation.height};
    };
    std::vector<int> last = sample();
    gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
        PumpFor(100);
        std::vector<int> now = sample();
        if (now == last)
            return true;
        last = now;
    }
    return false;
}

bool OpenAppFilled(const std::string& baseFolder)
{
    OpenAppOn(baseFolder);
    return WaitForIconCount() && WaitForSteadyRows();
}

bool MenuShown()
{
    return gtk_widget_get_mapped(Ui.IconPopupMenu) != FALSE;
}

// The menu takes a click only once it has been open for a while by the clock of the
// events, and the fixture's clicks carry no time stamp; so an item is chosen the other
// way a user can: the pointer rests on it, then Return.
bool ChooseMenuItemOf(GtkWidget* menu, GtkWidget* item)
{
    GdkWindow* menuWindow = GTK_MENU(menu)->toplevel->window;
    int itemX = 0;
    int itemY = 0;
    int menuX = 0;
    int menuY = 0;
    gdk_window_get_origin(item->window, &itemX, &itemY);
    gdk_window_get_origin(menuWindow, &menuX, &menuY);
    int x = itemX - menuX + item->allocation.x + item->allocation.width / 2;
    int y = itemY - menuY + item->allocation.y + item->allocation.height / 2;
    // a menu that popped up under the pointer takes the pointer's entering an item only
    // once the pointer has moved inside it
    for (int nudge : {0, 3}) {
        gdk_display_warp_pointer(gdk_display_get_default(), gdk_screen_get_default(), menuX + x + nudge, menuY + y);
        PumpFor(50);
    }
    if (!PumpUntil([menu, item] { return GTK_MENU_SHELL(menu)->active_menu_item == item; }, 3000))
        return false;
    // the key events also put the pointer where they say
    gdk_test_simulate_key(menuWindow, x + 3, y, GDK_Return, GdkModifierType(0), GDK_KEY_PRESS);
    gdk_test_simulate_key(menuWindow, x + 3, y, GDK_Return, GdkModifierType(0), GDK_KEY_RELEASE);
    return true;
}

// xclip asks the clipboard's owner, which may be this process: GTK keeps running meanwhile.
std::string ReadClipboard()
{
    const gchar* argv[] = {"xclip", "-o", "-selection", "clipboard", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                                  nullptr, nullptr, &out, nullptr, nullptr))
        return "<xclip did not start>";
    fcntl(out, F_SETFL, O_NONBLOCK);
    std::string text;
    gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
        char buffer[4096];
        ssize_t n = read(out, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EAGAIN)
            break;
        else
            ProcessGtk(5);
    }
    close(out);
    return text;
}

void SendXdotoolKeys(const std::string& keys)
{
    SyncX();
    RunCommand("xdotool key --delay 30 " + keys);
    SyncX();
}

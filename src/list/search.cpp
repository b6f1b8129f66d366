// Searching the icon list by name, and selecting the row found.
#include "list/search.h"

#include "scan/core/stand_ins.h"
#include "app/widgets/gui_thread.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "list/core/match_rule.h"
#include "list/icon_rows.h"
#include "list/icon_selection.h"
#include "list/icon_store.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace {

constexpr int ShakeDistance = 10;
constexpr gulong ShakeWaitMicroseconds = 250 * 1000;

// The first row from startRow on whose shown name holds the text, or -1.
int FindMatchingRow(int startRow, const std::string& searchText)
{
    GtkTreeModel* model = GTK_TREE_MODEL(Ui.IconStore);
    GtkTreeIter iter;
    if (!model || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, startRow))
        return -1;
    std::string shownSearch = WithStandIns(searchText);
    int row = startRow;
    do {
        if (MatchesSearch(IconRowText(model, &iter, IconNameColumn), shownSearch))
            return row;
        ++row;
    } while (gtk_tree_model_iter_next(model, &iter));
    return -1;
}

// Deleted through GtkEditable, unmuted: the entry reports the change and the dispatcher
// searches again with the shorter text.
void TakeBackBeforeCursor(int characters)
{
    GtkEditable* entry = GTK_EDITABLE(Ui.SearchEntry);
    gint position = gtk_editable_get_position(entry);
    if (position > 0)
        gtk_editable_delete_text(entry, std::max(0, position - characters), position);
}

// The flush hands the move to the window manager before the thread sleeps.
void MoveMainWindowAndFlush(int x, int y)
{
    gtk_window_move(GTK_WINDOW(Ui.MainWindow), x, y);
    gdk_flush();
}

// Shakes back to back (a pasted text refused letter by letter) would take the half-way
// position of a move the window manager has not carried out yet for home, and leave the
// window off by ten pixels; so a shake ends once the window is back, waiting one more
// wait at most.
void WaitUntilMainWindowAt(int x, int y)
{
    gint64 deadline = g_get_monotonic_time() + ShakeWaitMicroseconds;
    int nowX = 0;
    int nowY = 0;
    gtk_window_get_position(GTK_WINDOW(Ui.MainWindow), &nowX, &nowY);
    while ((nowX != x || nowY != y) && g_get_monotonic_time() < deadline) {
        g_usleep(2000);
        gtk_window_get_position(GTK_WINDOW(Ui.MainWindow), &nowX, &nowY);
    }
}

} // namespace

void SearchIconList(bool findNext, const std::string& searchText, int takeBack)
{
    AssertGuiThread();
    if (searchText.empty())
        return;
    int startRow = findNext ? SelectedIconRow() + 1 : 0;
    int row = FindMatchingRow(startRow, searchText);
    if (row >= 0) {
        SelectIconRow(row);
        return;
    }
    UnselectIconListMuted();
    if (!findNext)
        TakeBackBeforeCursor(std::max(1, takeBack));
    ShakeMainWindow();
}

void SelectIconRow(int row)
{
    AssertGuiThread();
    SelectIconListRowMuted(row);
}

void ShakeMainWindow()
{
    if (!Ui.MainWindow)
        return;
    int x = 0;
    int y = 0;
    gtk_window_get_position(GTK_WINDOW(Ui.MainWindow), &x, &y);
    MoveMainWindowAndFlush(x + ShakeDistance, y);
    g_usleep(ShakeWaitMicroseconds);
    MoveMainWindowAndFlush(x - ShakeDistance, y);
    g_usleep(ShakeWaitMicroseconds);
    MoveMainWindowAndFlush(x, y);
    WaitUntilMainWindowAt(x, y);
}

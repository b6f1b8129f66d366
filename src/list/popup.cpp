// The icon list's popup menu and what its items do: copy the path, jump to a link's target.
#include "list/popup.h"

#include "app/widgets/gui_thread.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "app/widgets/widget_text.h"
#include "list/icon_selection.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "scan/core/link_target.h"
#include "list/search.h"

#include <gtk/gtk.h>
#include <string>

namespace {

// The selected row's text of one column, of a raw column its bytes; false when no row is
// selected.
bool SelectedRowText(IconStoreColumn column, std::string& text)
{
    int row = SelectedIconRow();
    GtkTreeIter iter;
    GtkTreeModel* model = GTK_TREE_MODEL(Ui.IconStore);
    if (row < 0 || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
        return false;
    bool raw = column == IconRawNameColumn || column == IconRawPathColumn || column == IconRawLinkColumn;
    text = raw ? IconRowRawText(model, &iter, column) : IconRowText(model, &iter, column);
    return true;
}

// The file a row stands for, normalised the way link targets are.
std::string RowFile(GtkTreeModel* model, GtkTreeIter* iter)
{
    return ResolveLinkTarget(IconRowRawText(model, iter, IconRawPathColumn),
                             IconRowRawText(model, iter, IconRawNameColumn));
}

// The listed row that is the file itself, or -1.
int RowOfFile(const std::string& file)
{
    GtkTreeModel* model = GTK_TREE_MODEL(Ui.IconStore);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_first(model, &iter))
        return -1;
    int row = 0;
    do {
        if (RowFile(model, &iter) == file)
            return row;
        ++row;
    } while (gtk_tree_model_iter_next(model, &iter));
    return -1;
}

// Under the selected row, at the left edge of the list, so a menu opened from the keyboard
// stands where the row is, or at the list's edge for a row scrolled out of view; GTK moves
// it onto the screen when it would leave it.
void PlaceMenuAtRow(GtkMenu*, gint* x, gint* y, gboolean* pushIn, gpointer)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(SelectedIconRow(), -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(Ui.IconList), path, nullptr, &area);
    gtk_tree_path_free(path);
    GdkRectangle visible;
    gtk_tree_view_get_visible_rect(GTK_TREE_VIEW(Ui.IconList), &visible);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(Ui.IconList)), &originX, &originY);
    *x = originX;
    *y = originY + CLAMP(area.y + area.height, 0, visible.height);
    *pushIn = TRUE;
}

// The link item is only of use on a link's row; false when no row is selected.
bool PrepareIconPopup()
{
    std::string linkText;
    if (!SelectedRowText(IconLinkColumn, linkText))
        return false;
    gtk_widget_set_sensitive(Ui.SelectLinkTargetItem, !linkText.empty());
    return true;
}

} // namespace

void ShowIconPopup()
{
    AssertGuiThread();
    if (!PrepareIconPopup())
        return;
    // popped up after the release, so no button is held
    gtk_menu_popup(GTK_MENU(Ui.IconPopupMenu), nullptr, nullptr, nullptr, nullptr, 0, gtk_get_current_event_time());
}

// The keyboard's menu starts on its first item, so the arrows and Return work at once.
void ShowIconPopupAtRow()
{
    AssertGuiThread();
    if (!PrepareIconPopup())
        return;
    gtk_menu_popup(GTK_MENU(Ui.IconPopupMenu), nullptr, nullptr, PlaceMenuAtRow, nullptr, 0,
                   gtk_get_current_event_time());
    gtk_menu_shell_select_first(GTK_MENU_SHELL(Ui.IconPopupMenu), FALSE);
}

bool CopyIconPath()
{
    AssertGuiThread();
    std::string folder;
    std::string name;
    if (!SelectedRowText(IconRawPathColumn, folder) || !SelectedRowText(IconRawNameColumn, name))
        return false;
    PutPathOnClipboard(folder + name);
    return true;
}

void PutPathOnClipboard(const std::string& path)
{
    std::string text = PathAsText(path);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // a clipboard manager keeps the path once the program has ended; without one this
    // returns at once
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gtk_clipboard_store(clipboard);
}

void GoToLinkTarget()
{
    AssertGuiThread();
    std::string shownLink;
    std::string rawLink;
    std::string linkFolder;
    if (!SelectedRowText(IconLinkColumn, shownLink) || !SelectedRowText(IconRawLinkColumn, rawLink) ||
        !SelectedRowText(IconRawPathColumn, linkFolder))
        return;
    SetEntryTextMuted(Ui.SearchEntry, FilePartOf(shownLink));
    int row = rawLink.empty() ? -1 : RowOfFile(ResolveLinkTarget(linkFolder, rawLink));
    if (row >= 0)
        SelectIconRow(row);
    else
        SearchIconList(false, EntryText(Ui.SearchEntry));
}

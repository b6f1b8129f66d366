// The icon list's popup menu and what its items do: copy the path, jump to a link's target.
#include "list/popup.h"

#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "list/icon_selection.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "scan/core/link_target.h"
#include "list/search.h"

#include <gtk/gtk.h>
#include <string>

namespace {

// The selected row's text of one column; false when no row is selected.
bool SelectedRowText(IconStoreColumn column, std::string& text)
{
    int row = SelectedIconRow();
    GtkTreeIter iter;
    if (row < 0 || !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(Ui.IconStore), &iter, nullptr, row))
        return false;
    text = IconRowText(GTK_TREE_MODEL(Ui.IconStore), &iter, column);
    return true;
}

// The file a row stands for, normalised the way link targets are.
std::string RowFile(GtkTreeModel* model, GtkTreeIter* iter)
{
    return ResolveLinkTarget(IconRowText(model, iter, IconRawPathColumn), IconRowText(model, iter, IconRawNameColumn));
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

// The clipboard takes UTF-8: a path that is not gets its display form.
std::string ClipboardText(const std::string& path)
{
    if (g_utf8_validate(path.c_str(), static_cast<gssize>(path.size()), nullptr))
        return path;
    gchar* shown = g_filename_display_name(path.c_str());
    std::string text = shown;
    g_free(shown);
    return text;
}

} // namespace

void ShowIconPopup()
{
    std::string linkText;
    if (!SelectedRowText(IconLinkColumn, linkText))
        return;
    gtk_widget_set_sensitive(Ui.SelectLinkTargetItem, !linkText.empty());
    // popped up after the release, so no button is held
    gtk_menu_popup(GTK_MENU(Ui.IconPopupMenu), nullptr, nullptr, nullptr, nullptr, 0, gtk_get_current_event_time());
}

bool CopyIconPath()
{
    std::string folder;
    std::string name;
    if (!SelectedRowText(IconRawPathColumn, folder) || !SelectedRowText(IconRawNameColumn, name))
        return false;
    std::string text = ClipboardText(folder + name);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // a clipboard manager keeps the path once the program has ended; without one this
    // returns at once
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gtk_clipboard_store(clipboard);
    return true;
}

void GoToLinkTarget()
{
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

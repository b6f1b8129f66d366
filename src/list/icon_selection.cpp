// The icon list's selection: one row selected muted, none, and which one is.
#include "list/icon_selection.h"

#include "app/core/event_queue.h"
#include "app/widgets/gui_thread.h"
#include "app/widgets/main_widgets.h"

// Muted changes and the read-back of the icon list's selection, all on the GUI thread. The two
// that change it need Ui.IconList to exist already; the read answers -1 before then.
void SelectIconListRowMuted(int row)
{
    AssertGuiThread();
    EventMute mute;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList));
    gtk_tree_selection_unselect_all(selection);
    // The -1 ends the index list: row 5 gives the one-level path "5".
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(Ui.IconList), path, gtk_tree_view_get_column(GTK_TREE_VIEW(Ui.IconList), 0),
                             FALSE);
    // With alignment off, the two zeros are ignored and the list scrolls only as far as needed to
    // show the row.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(Ui.IconList), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

void UnselectIconListMuted()
{
    AssertGuiThread();
    EventMute mute;
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList)));
}

int SelectedIconRow()
{
    AssertGuiThread();
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!Ui.IconList ||
        !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList)), &model, &iter))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    // The index array belongs to the path, so the row is copied out before the path is freed.
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

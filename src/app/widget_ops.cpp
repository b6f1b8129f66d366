// Changes the program makes to its own widgets, muted so that they raise no events.
#include "app/widget_ops.h"

#include "app/core/event_queue.h"
#include "app/main_window.h"
#include "app/signal_handlers.h"

// The mute and the block cover different handlers: the mute stops OnEntryInsertText from counting
// the new text, and the block keeps OnEntryChanged from running. Matching by function alone finds
// the handler whatever id it was connected with. Each block needs its unblock, or later typing
// would go unreported.
void SetEntryTextMuted(GtkWidget* entry, const std::string& utf8)
{
    EventMute mute;
    g_signal_handlers_block_matched(entry, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                    reinterpret_cast<gpointer>(OnEntryChanged), nullptr);
    gtk_entry_set_text(GTK_ENTRY(entry), utf8.c_str());
    g_signal_handlers_unblock_matched(entry, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                      reinterpret_cast<gpointer>(OnEntryChanged), nullptr);
}

void SetComboActiveMuted(GtkWidget* combo, int index)
{
    // GTK emits "changed" inside the call below, so the mute has to last until the function ends.
    EventMute mute;
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), index);
}

void SetToggleActiveMuted(GtkWidget* toggle, bool active)
{
    EventMute mute;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), active);
}

// The row counts from 0, unlike the row data in events, which counts from 1. It must not be
// negative, since -1 ends the list of indices.
void SelectIconListRowMuted(int row)
{
    EventMute mute;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList));
    gtk_tree_selection_unselect_all(selection);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(Ui.IconList), path, gtk_tree_view_get_column(GTK_TREE_VIEW(Ui.IconList), 0),
                             FALSE);
    // Without alignment GTK scrolls only as far as needed, and not at all when the row is already
    // in view.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(Ui.IconList), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

void UnselectIconListMuted()
{
    EventMute mute;
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList)));
}

// Counts from 0, and gives -1 when there is no list or no selected row.
int SelectedIconRow()
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!Ui.IconList ||
        !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList)), &model, &iter))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

std::string EntryText(GtkWidget* entry)
{
    return gtk_entry_get_text(GTK_ENTRY(entry));
}

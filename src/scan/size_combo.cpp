// The size drop-down: filled from the base folder's subfolders, selected by text.
#include "scan/size_combo.h"

#include "app/core/app_state.h"
#include "app/core/event_queue.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "scan/core/size_folders.h"
#include "scan/size_combo_face.h"
#include "scan/size_folders_ahead.h"

#include <string>
#include <vector>

namespace {

// GTK builds a drop-down's menu item by item, each append walking the items before it, and
// keeps a row reference per item that every change of the store walks: beyond this many
// items the drop-down pops up a list instead, with a face of its own (size_combo_face.h),
// which costs the same at any count.
constexpr size_t MenuItemLimit = 1000;
const char* const MenuComboName = "SizeComboMenu";
const char* const ListComboName = "SizeComboList";

// GTK's own face, in the menu form, measures every item each time the drop-down's size is
// asked for, after each pick; it shows the selected item only, so the others are left out of
// its measure.
void ShowSizeItem(GtkCellLayout* layout, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                  gpointer combo)
{
    if (static_cast<gpointer>(layout) == gtk_bin_get_child(GTK_BIN(combo))) {
        GtkTreePath* path = gtk_tree_model_get_path(model, iter);
        bool selected = gtk_tree_path_get_indices(path)[0] == gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
        gtk_tree_path_free(path);
        if (!selected) {
            g_object_set(cell, "visible", FALSE, nullptr);
            return;
        }
    }
    gchar* text = nullptr;
    gtk_tree_model_get(model, iter, 0, &text, -1);
    g_object_set(cell, "visible", TRUE, "text", text, nullptr);
    g_free(text);
}

// Once for the drop-down: its text cell takes its text through ShowSizeItem, and a style
// names the list form.
void PrepareSizeCells(GtkWidget* combo)
{
    const char* prepared = "glimmer-size-cells";
    if (g_object_get_data(G_OBJECT(combo), prepared))
        return;
    g_object_set_data(G_OBJECT(combo), prepared, combo);
    static bool styleParsed = false;
    if (!styleParsed) {
        gtk_rc_parse_string("style \"glimmer-size-list\" { GtkComboBox::appears-as-list = 1 }\n"
                            "widget \"*.SizeComboList\" style \"glimmer-size-list\"\n");
        styleParsed = true;
    }
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    for (GList* cell = cells; cell; cell = cell->next) {
        gtk_cell_layout_clear_attributes(GTK_CELL_LAYOUT(combo), GTK_CELL_RENDERER(cell->data));
        gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(combo), GTK_CELL_RENDERER(cell->data), ShowSizeItem,
                                           combo, nullptr);
    }
    g_list_free(cells);
}

// The names' texts as a store of their own, filled before any widget sees it.
GtkListStore* SizeItemStore(const std::vector<std::string>& texts)
{
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    for (const std::string& text : texts)
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, text.c_str(), -1);
    return store;
}

} // namespace

void FillSizeCombo()
{
    PrepareSizeCells(Ui.SizeCombo);
    GtkComboBox* combo = GTK_COMBO_BOX(Ui.SizeCombo);
    // not muted: when an item was selected, the loss of its items reaches the dispatcher
    gtk_combo_box_set_active(combo, -1);
    std::vector<std::string> texts;
    TakeSizeFolders(App.BaseFolder, App.SizeFolders, texts);
    GtkListStore* store = SizeItemStore(texts);
    EventMute mute;
    // the old items go with their store, without a signal for each, before the form changes:
    // GTK rebuilds its face and its popup with each change of the face and of the form
    gtk_combo_box_set_model(combo, nullptr);
    SetSizeFaceModel(Ui.SizeCombo, nullptr);
    bool list = App.SizeFolders.size() > MenuItemLimit;
    if (!list)
        RemoveSizeFace(Ui.SizeCombo);
    gtk_widget_set_name(Ui.SizeCombo, list ? ListComboName : MenuComboName);
    if (list)
        AddSizeFace(Ui.SizeCombo);
    gtk_combo_box_set_model(combo, GTK_TREE_MODEL(store));
    SetSizeFaceModel(Ui.SizeCombo, GTK_TREE_MODEL(store));
    g_object_unref(store);
}

void PopUpSizeList()
{
    gboolean shown = FALSE;
    g_object_get(Ui.SizeCombo, "popup-shown", &shown, nullptr);
    if (!shown)
        gtk_combo_box_popup(GTK_COMBO_BOX(Ui.SizeCombo));
}

SizeEntryResult SelectSizeEntry(GtkWidget* combo, const std::string& text)
{
    int index = SizeEntryIndex(App.SizeFolders, text);
    if (index < 0)
        return SizeEntryNone;
    SetComboActiveMuted(combo, index);
    return App.SizeFolders[static_cast<size_t>(index)] == text ? SizeEntryExact : SizeEntryFallback;
}

bool SelectedSizeFolder(std::string& name)
{
    int index = gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo));
    if (index < 0 || static_cast<size_t>(index) >= App.SizeFolders.size())
        return false;
    name = App.SizeFolders[static_cast<size_t>(index)];
    return true;
}

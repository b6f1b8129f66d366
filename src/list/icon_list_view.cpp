// The list view of icons: its columns and cells, over the icon store.
#include "list/icon_list_view.h"

#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_text.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "list/picture_cell.h"
#include "list/sized_text_cell.h"

namespace {

// GTK's own text cell lays out the text of every row to size it; ours answers from the
// sizes measured once per distinct text, and draws alike.
void AddTextCell(GtkTreeViewColumn* column, int textColumn, gboolean expand)
{
    PackSizedTextCell(column, expand, textColumn, IconColourColumn);
}

// The picture takes its row's height from the size known ahead, whether or not its pixels
// are held.
void AddPictureCell(GtkTreeViewColumn* column)
{
    GtkCellRenderer* picture = NewPictureCell();
    gtk_tree_view_column_pack_start(column, picture, FALSE);
    gtk_tree_view_column_set_attributes(column, picture, "row", IconRowColumn, nullptr);
}

GtkTreeViewColumn* AddColumn(const char* programTitle, int width)
{
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    gtk_tree_view_column_set_title(column, ProgramTextToUtf8(programTitle).c_str());
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, width);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(Ui.IconList), column);
    return column;
}

} // namespace

void CreateIconList()
{
    // Ui.IconStore keeps the store's own reference until ReleaseResources drops it
    Ui.IconStore = NewIconStore();
    Ui.IconList = gtk_tree_view_new_with_model(GTK_TREE_MODEL(Ui.IconStore));
    GtkTreeView* view = GTK_TREE_VIEW(Ui.IconList);
    gtk_tree_view_set_headers_visible(view, TRUE);
    gtk_tree_view_set_grid_lines(view, GTK_TREE_VIEW_GRID_LINES_NONE);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_SINGLE);

    GtkTreeViewColumn* icon = AddColumn("Icon", 200);
    AddPictureCell(icon);
    AddTextCell(icon, IconNameColumn, TRUE);
    AddTextCell(AddColumn("Path", 400), IconPathColumn, TRUE);
    AddTextCell(AddColumn("Link to", 400), IconLinkColumn, TRUE);
    gtk_tree_view_set_headers_clickable(view, FALSE);
    gtk_tree_view_set_enable_search(view, FALSE);

    Ui.IconListScroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(Ui.IconListScroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(Ui.IconListScroll), GTK_SHADOW_ETCHED_IN);
    gtk_container_add(GTK_CONTAINER(Ui.IconListScroll), Ui.IconList);
    gtk_widget_show(Ui.IconList);
    PlaceWidget(Ui.IconListScroll, IconListPlace);
}

void SetIconListSizing()
{
    for (int i = 0; i < 2; ++i) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(Ui.IconList), i);
        gtk_tree_view_column_set_resizable(column, FALSE);
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
    }
}

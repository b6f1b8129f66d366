// The list view of icons: its columns and cells, over the icon store.
#include "list/icon_list_view.h"

#include "app/widgets/gui_thread.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_text.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "list/picture_cell.h"
#include "list/known_size_text_cell.h"

namespace {

// A fill has given the view a store of its own since the view was made: the view's
// automatic columns have sized rows.
bool StoreShownBefore = false;

// GTK's own text cell lays out the text of every row to size it; ours answers from the
// sizes measured once per distinct text, and draws alike.
void AddTextCell(GtkTreeViewColumn* column, int textColumn, gboolean expand)
{
    PackKnownSizeTextCell(column, expand, textColumn, IconColourColumn);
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
    AssertGuiThread();
    // Ui.IconStore keeps the store's own reference until ReleaseResources drops it
    Ui.IconStore = NewIconStore();
    StoreShownBefore = false;
    Ui.IconList = gtk_tree_view_new_with_model(GTK_TREE_MODEL(Ui.IconStore));
    GtkTreeView* view = GTK_TREE_VIEW(Ui.IconList);
    gtk_tree_view_set_headers_visible(view, TRUE);
    gtk_tree_view_set_grid_lines(view, GTK_TREE_VIEW_GRID_LINES_NONE);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_SINGLE);

    GtkTreeViewColumn* icon = AddColumn("Icon", 200);
    // the picture takes its row's height from the size known ahead, whether or not its
    // pixels are held
    PackPictureCell(icon);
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

void DetachIconStore()
{
    AssertGuiThread();
    g_object_ref(Ui.IconStore);
    gtk_tree_view_set_model(GTK_TREE_VIEW(Ui.IconList), nullptr);
}

namespace {

// GTK's automatic sizing only ever widens a column while rows come and go, and
// gtk_tree_view_columns_autosize passes the automatically sized columns by; measured
// afresh, they take the width the rows now in the list need, so a folder of small
// pictures after one of large pictures gets a narrow Icon column.
void FitAutomaticColumns()
{
    GList* columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(Ui.IconList));
    for (GList* column = columns; column; column = column->next)
        if (gtk_tree_view_column_get_sizing(GTK_TREE_VIEW_COLUMN(column->data)) == GTK_TREE_VIEW_COLUMN_AUTOSIZE)
            gtk_tree_view_column_queue_resize(GTK_TREE_VIEW_COLUMN(column->data));
    g_list_free(columns);
}

// New rows are shown from the first. Left to itself, the view keeps the old offset in
// pixels or not, depending on whether it knows the new rows' heights yet.
void ShowStoreFromTop(bool fitColumns)
{
    gtk_tree_view_set_model(GTK_TREE_VIEW(Ui.IconList), GTK_TREE_MODEL(Ui.IconStore));
    if (fitColumns)
        FitAutomaticColumns();
    gtk_tree_view_scroll_to_point(GTK_TREE_VIEW(Ui.IconList), -1, 0);
}

} // namespace

void ShowIconStoreFromTop()
{
    AssertGuiThread();
    ShowStoreFromTop(true);
}

void ShowNewIconStore()
{
    AssertGuiThread();
    ShowStoreFromTop(StoreShownBefore);
    StoreShownBefore = true;
}

// GTK's tree view sizes rows in its size request, as it does in its idle, for a slice of
// time or until none is left; the request is made anew whatever rows came since the last.
void SizeUnsizedRows()
{
    AssertGuiThread();
    gtk_widget_queue_resize_no_redraw(Ui.IconList);
    GtkRequisition requisition;
    gtk_widget_size_request(Ui.IconList, &requisition);
}

void AttachIconStore()
{
    AssertGuiThread();
    ShowIconStoreFromTop();
    g_object_unref(Ui.IconStore);
}

void SetIconListSizing()
{
    for (int i = 0; i < 2; ++i) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(Ui.IconList), i);
        gtk_tree_view_column_set_resizable(column, FALSE);
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
    }
}

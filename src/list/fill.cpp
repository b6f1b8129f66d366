// Filling the icon list: the start-up fill and the rescan of the chosen size folder.
#include "list/fill.h"

#include "app/core/app_state.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "app/widgets/widget_text.h"
#include "list/icon_rows.h"
#include "list/icon_text_sizes.h"
#include "audit/core/row_findings.h"
#include "list/core/sort_order.h"
#include "scan/core/walker.h"

#include <string>

namespace {

// Rows come and go while the view is detached from its model, so the view does not
// update itself once for every row.
void DetachIconStore()
{
    g_object_ref(Ui.IconStore);
    gtk_tree_view_set_model(GTK_TREE_VIEW(Ui.IconList), nullptr);
}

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
void AttachIconStore()
{
    gtk_tree_view_set_model(GTK_TREE_VIEW(Ui.IconList), GTK_TREE_MODEL(Ui.IconStore));
    g_object_unref(Ui.IconStore);
    FitAutomaticColumns();
    gtk_tree_view_scroll_to_point(GTK_TREE_VIEW(Ui.IconList), -1, 0);
}

// The theme audit's findings for the tooltips come from this same pass over the files.
void FillRows()
{
    DetachIconStore();
    IconTextMeasureRun measured(Ui.IconList, App.IconEntries);
    std::vector<ListedPicture> pictures;
    AppendIconRows(Ui.IconStore, App.IconEntries, true, &pictures);
    AttachIconStore();
    FindListFindings(App.IconEntries, App.BaseFolder + App.SizeFolder, pictures, 0, App.IconFindings);
}

void ShowIconCount()
{
    int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(Ui.IconStore), nullptr);
    SetStatusText(("Icons: " + std::to_string(rows)).c_str());
}

} // namespace

void ClearIconList()
{
    DetachIconStore();
    ReleaseIconRows(Ui.IconStore);
    AttachIconStore();
    App.IconFindings = ListFindings();
}

// Links are coloured and show their targets from the first fill on.
void FillIconList()
{
    SortIconEntries(App.IconEntries);
    FillRows();
    SetEntryTextMuted(Ui.PathEntry, ShownText(App.BaseFolder));
    ShowIconCount();
}

void ScanChosenSizeFolder()
{
    App.IconEntries.clear();
    ScanIconFiles(App.BaseFolder + App.SizeFolder, "png", true, LinksWanted(), App.IconEntries);
}

void RescanIconList(const std::string& sizeFolder)
{
    App.SizeFolder = sizeFolder + "/";
    ClearIconList();
    ScanChosenSizeFolder();
    FillIconList();
}

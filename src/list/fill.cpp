// Filling the icon list: the start-up fill and the rescan of the chosen size folder.
#include "list/fill.h"

#include "app/core/app_state.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "app/widgets/widget_text.h"
#include "audit/core/row_findings.h"
#include "list/icon_list_view.h"
#include "list/icon_rows.h"
#include "list/icon_text_sizes.h"
#include "list/prepared_fill.h"
#include "list/core/sort_order.h"
#include "scan/core/walker.h"

#include <string>

namespace {

// The theme audit's findings for the tooltips come from this same pass over the files.
void FillRows()
{
    DetachIconStore();
    IconTextMeasureRun measured(Ui.IconList);
    measured.Start(App.IconEntries);
    std::vector<ListedPicture> pictures;
    AppendIconRows(Ui.IconStore, App.IconEntries, true, &pictures);
    measured.KeepSizes();
    AttachIconStore();
    FindListFindings(App.IconEntries, App.BaseFolder + App.SizeFolder, pictures, 0, App.IconFindings);
}

void ShowFilledList()
{
    SetEntryTextMuted(Ui.PathEntry, ShownText(App.BaseFolder));
    int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(Ui.IconStore), nullptr);
    SetStatusText(("Icons: " + std::to_string(rows)).c_str());
}

} // namespace

void ClearIconList()
{
    EndFindingsUnderWay();
    DetachIconStore();
    ReleaseIconRows(Ui.IconStore);
    AttachIconStore();
    App.IconFindings = ListFindings();
}

// Links are coloured and show their targets from the first fill on.
void FillIconList()
{
    if (!ShowPreparedFill(FillKind::Startup)) {
        // what was walked at the start is not known to answer the window as it stands now
        ScanChosenSizeFolder();
        SortIconEntries(App.IconEntries);
        FillRows();
    }
    ShowFilledList();
}

void ScanChosenSizeFolder()
{
    App.IconEntries.clear();
    WalkOptions options;
    options.Links = LinksWanted();
    ScanIconFiles(App.BaseFolder + App.SizeFolder, options, App.IconEntries);
}

void RescanIconList(const std::string& sizeFolder)
{
    App.SizeFolder = sizeFolder + "/";
    // the start-up fill reads App.IconEntries until its tick, which comes first
    DiscardPreparedFill(FillKind::Startup);
    if (!ShowPreparedFill(FillKind::Rescan)) {
        ClearIconList();
        ScanChosenSizeFolder();
        SortIconEntries(App.IconEntries);
        FillRows();
    }
    ShowFilledList();
}

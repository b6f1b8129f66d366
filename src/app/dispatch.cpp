// The dispatcher: carries out the action that the dispatch table names for an event.
#include "app/dispatch.h"

#include "app/about_box.h"
#include "app/core/app_state.h"
#include "app/core/dispatch_rules.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/widgets/widget_ops.h"
#include "list/icon_selection.h"
#include "list/fill.h"
#include "list/icon_drag.h"
#include "list/popup.h"
#include "list/search.h"
#include "list/sizes_window.h"
#include "scan/base_folder.h"
#include "scan/size_combo.h"
#include "scan/core/size_folders.h"

namespace {

// The walk and the reading start at once, for the size and the links the request names;
// the tick takes them when they still answer it.
void RequestRescan()
{
    SetStatusText("Wait - update iconfiles ...");
    StartWindowTimer(RescanTimer, 100);
    std::string sizeFolder;
    PrepareRescan(SelectedSizeFolder(sizeFolder) ? sizeFolder : std::string());
}

void ClearSearch()
{
    SetEntryTextMuted(Ui.SearchEntry, "");
    gtk_widget_grab_focus(Ui.SearchEntry);
}

// When the start-up size folder is not in the drop-down, the drop-down falls back to its
// first item; that counts as the user's pick, so the list follows what the drop-down shows.
void StartupFill()
{
    ShowStartupFill();
    FillSizeCombo();
    SizeEntryResult shown = SelectSizeEntry(Ui.SizeCombo, WithoutTrailingSlashes(App.SizeFolder));
    StopWindowTimer(StartupFillTimer);
    if (shown == SizeEntryFallback)
        RequestRescan();
}

// No size selected: nothing to walk, and the wait message goes.
void Rescan()
{
    std::string sizeFolder;
    if (SelectedSizeFolder(sizeFolder))
        RescanIconList(sizeFolder);
    else
        SetStatusText("");
    StopWindowTimer(RescanTimer);
    RenewSizesWindow();
}

// Ctrl+F: the whole text selected, so the first letter typed replaces it.
void FocusSearch()
{
    gtk_widget_grab_focus(Ui.SearchEntry);
    gtk_editable_select_region(GTK_EDITABLE(Ui.SearchEntry), 0, -1);
}

void CopyPath()
{
    if (CopyIconPath())
        ShowMessageBox("Glimmerbox", "Path saved in Clipboard");
}

void CopyPicturePath()
{
    if (CopySizesPath())
        ShowMessageBox("Glimmerbox", "Path saved in Clipboard");
}

// A new base folder accepted before the start-up fill has run: that fill would bring back
// the rows of the old folder's walk, so it is called off, and the list waits for a pick of
// a size as after any later change of the base folder.
void ChangeBaseFolder()
{
    std::string before = App.BaseFolder;
    App.BaseFolder = ChooseBaseFolder(before);
    if (App.BaseFolder == before)
        return;
    ClearIconList();
    FillSizeCombo();
    RenewSizesWindow();
    if (!WindowTimerRunning(StartupFillTimer))
        return;
    StopWindowTimer(StartupFillTimer);
    DiscardPreparedFill(FillKind::Startup);
    App.IconEntries.clear();
    SetStatusText("");
}

DispatchSnapshot TakeSnapshot()
{
    DispatchSnapshot state;
    state.PathEntryHandle = reinterpret_cast<intptr_t>(Ui.PathEntry);
    state.SearchEntryHandle = reinterpret_cast<intptr_t>(Ui.SearchEntry);
    state.RowSelected = SelectedIconRow() >= 0;
    return state;
}

} // namespace

int DispatchDepth = 0;

void DispatchEvent()
{
    ++DispatchDepth;
    switch (DecideDispatch(CurrentAppEvent, TakeSnapshot())) {
    case DispatchAction::Nothing: break;
    case DispatchAction::Quit: App.QuitRequested = 1; break;
    case DispatchAction::Relayout: RelayoutMainWindow(); break;
    case DispatchAction::ChooseBaseFolder: ChangeBaseFolder(); break;
    case DispatchAction::FindNext: SearchIconList(true, EntryText(Ui.SearchEntry)); break;
    case DispatchAction::ClearSearch: ClearSearch(); break;
    case DispatchAction::Search: SearchIconList(false, EntryText(Ui.SearchEntry), CurrentAppEvent.Data); break;
    case DispatchAction::RequestRescan: RequestRescan(); break;
    case DispatchAction::ShowPopup: ShowIconPopup(); break;
    case DispatchAction::ShowHelp: ShowMessageBox("Glimmerbox", "Still no help available"); break;
    case DispatchAction::ShowAbout: ShowAboutBox(); break;
    case DispatchAction::StartupFill: StartupFill(); break;
    case DispatchAction::Rescan: Rescan(); break;
    case DispatchAction::CopyPath: CopyPath(); break;
    case DispatchAction::GoToLinkTarget: GoToLinkTarget(); break;
    case DispatchAction::ShowPopupAtRow: ShowIconPopupAtRow(); break;
    case DispatchAction::FocusSearch: FocusSearch(); break;
    case DispatchAction::BeginDrag: BeginIconDrag(CurrentAppEvent.Data - 1); break;
    case DispatchAction::ShowSizes: ShowSizesWindow(CurrentAppEvent.Data - 1); break;
    case DispatchAction::CloseSizes: CloseSizesWindow(); break;
    case DispatchAction::ShowSizesPopup: ShowSizesPopup(CurrentAppEvent.Data - 1); break;
    case DispatchAction::CopySizesPath: CopyPicturePath(); break;
    case DispatchAction::PopUpSizeList: PopUpSizeList(); break;
    }
    --DispatchDepth;
}

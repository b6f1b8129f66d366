// Start-up and shut-down of the program.
#include "app/start_up.h"

#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/widgets/gui_thread.h"
#include "list/fill.h"
#include "list/fill_findings.h"
#include "list/sizes_window.h"
#include "scan/core/paths.h"
#include "scan/size_folders_ahead.h"

#include <clocale>
#include <gtk/gtk.h>

namespace {

// GTK's own wording, with the name given by --display or else DISPLAY; where neither names
// a display, that is the cause.
void ReportNoDisplay()
{
    const gchar* name = gdk_get_display_arg_name();
    if (!name || !*name)
        name = g_getenv("DISPLAY");
    const gchar* program = g_get_prgname();
    if (!program)
        program = "glimmerbox";
    if (name && *name)
        g_printerr("%s: cannot open display: %s\n", program, name);
    else
        g_printerr("%s: cannot open display: DISPLAY is not set and no --display was given\n", program);
}

} // namespace

std::string DefaultBaseFolder()
{
    return IsFolder(PreferredBaseFolder) ? PreferredBaseFolder : FallbackBaseFolder;
}

void OpenOnBaseFolder(const std::string& baseFolder)
{
    App.SizeFolders.clear();
    App.BaseFolder = baseFolder;
    App.SizeFolder = DefaultSizeFolder;
    // the start-up walk and the reading of its files go on while the window is built, and
    // so does the listing of the size folders
    PrepareStartupFill(LinksShownAtStart);
    FindSizeFoldersAhead(App.BaseFolder);
    OpenMainWindow();
    CreateIconPopupMenu();
    WaitForStartupWalk();
    SetStatusText("Wait - search icon ...");
    StartWindowTimer(StartupFillTimer, 100);
}

bool StartUp(int* argc, char*** argv, const std::string& baseFolder)
{
    // this thread is the GUI thread
    AssertGuiThread();
    ClearAppState();
    setlocale(LC_ALL, "");
    if (!gtk_init_check(argc, argv)) {
        ReportNoDisplay();
        return false;
    }
    OpenOnBaseFolder(baseFolder.empty() ? DefaultBaseFolder() : baseFolder);
    return true;
}

void ReleaseResources()
{
    StopWindowTimer(StartupFillTimer);
    StopWindowTimer(RescanTimer);
    DiscardPreparedFill(FillKind::Startup);
    DiscardPreparedFill(FillKind::Rescan);
    DropSizeFoldersAhead();
    EndFindingsUnderWay();
    CloseSizesWindow();
    if (Ui.IconPopupMenu) {
        gtk_widget_destroy(Ui.IconPopupMenu);
        g_object_unref(Ui.IconPopupMenu);
    }
    if (Ui.MainWindow)
        gtk_widget_destroy(Ui.MainWindow);
    // the list's view held the store too; with this last reference go the rows' pictures
    if (Ui.IconStore)
        g_object_unref(Ui.IconStore);
    Ui = MainWidgets();
    ClearAppState();
    EventQueue.clear();
}

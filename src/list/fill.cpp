// Filling the icon list, at the start-up and at every rescan, as one pipeline.
#include "list/fill.h"

#include "app/core/app_state.h"
#include "app/widgets/gui_thread.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "app/widgets/widget_text.h"
#include "list/fill_findings.h"
#include "list/fill_prepare.h"
#include "list/fill_settle.h"
#include "list/fill_show.h"
#include "list/icon_list_view.h"
#include "list/icon_rows.h"
#include "scan/core/worker_threads.h"

#include <cstdlib>
#include <memory>

namespace {

// The rows written into the waiting store at one time, between which GTK paints and takes
// input.
constexpr gint64 WritingSliceMicroseconds = 4000;

std::unique_ptr<FillRun> Pending[2];   // by FillKind: prepared, not yet shown
unsigned LastGeneration = 0;
bool TickUnderWay = false;

FillRun* PendingOfGeneration(unsigned generation)
{
    for (auto& run : Pending)
        if (run && run->Work->Generation == generation)
            return run.get();
    return nullptr;
}

// Writing rows into a store that no view shows is not a user action: nothing is queued
// for the dispatcher, and nothing on screen changes.
gboolean OnRowsReady(gpointer generation)
{
    FillRun* run = PendingOfGeneration(GPOINTER_TO_UINT(generation));
    if (!run)
        return FALSE;
    StartMeasuring(*run);
    if (WriteReadyRows(*run, g_get_monotonic_time() + WritingSliceMicroseconds))
        return TRUE;
    run->Work->WakePending.store(false);
    // rows finished while the flag was still set sent no wake-up of their own
    if (run->RowsWritten < run->Work->RowsReady.load(std::memory_order_acquire) &&
        !run->Work->WakePending.exchange(true))
        return TRUE;
    return FALSE;
}

// On the preparer: GLib's thread-safe wake-up of the GUI thread's loop, once until the GUI
// thread has caught up. A tick that waits for the reading is woken by the work's phase.
void WakeForReadyRows(FillWork& work)
{
    if (!work.WakePending.exchange(true))
        g_idle_add_full(G_PRIORITY_LOW, OnRowsReady, GUINT_TO_POINTER(work.Generation), nullptr);
}

FillRequest RequestOf(const std::string& sizeFolder, bool links)
{
    FillRequest request;
    request.BaseFolder = App.BaseFolder;
    request.SizeFolder = sizeFolder;
    request.Links = links;
    return request;
}

// The work of request, prepared on a worker of its own that gives way to the GUI thread,
// or here when none can be started.
std::unique_ptr<FillRun> StartFill(const FillRequest& request, bool here)
{
    auto work = std::make_shared<FillWork>();
    work->Request = request;
    work->Generation = ++LastGeneration;
    work->WakeForRows = WakeForReadyRows;
    auto run = std::make_unique<FillRun>(work);
    if (here || !StartLoneWorker([work] { PrepareFill(*work); }, ThreadPriority::Background))
        PrepareFill(*work);
    return run;
}

// exit() can come while a fill is prepared (GDK ends the process so when its display goes,
// and a return from main without ReleaseResources does too): the stores go before GTK does.
void EndFillsAtExit()
{
    for (auto& run : Pending)
        run.reset();
}

// The fill of kind at its tick, for request: what was prepared when it still answers, else
// the same pipeline run again on a worker. The view is given the new store before the last
// rows are read and sizes them as they come; the findings are looked for once all are
// shown. All of it goes in slices, with the main loop run between them.
void ShowFill(FillKind kind, const FillRequest& request)
{
    struct UnderWay {
        UnderWay() { TickUnderWay = true; }
        ~UnderWay() { TickUnderWay = false; }
    } underWay;
    BeginCountingSlices();
    std::unique_ptr<FillRun> run = std::move(Pending[static_cast<int>(kind)]);
    if (!run || !SameRequest(run->Work->Request, request))
        run = StartFill(request, false);
    ShowStoreEarly(*run);
    RunInSlices([&run] { return ShowRowsAsRead(*run); });
    // the start-up's walk counts as done before the timer, a rescan's as done at its tick
    if (!StillAnswers(*run, request, kind == FillKind::Rescan)) {
        TakeBackStore(*run);
        run = StartFill(request, false);
        ShowStoreEarly(*run);
        RunInSlices([&run] { return ShowRowsAsRead(*run); });
    }
    StartMeasuring(*run);
    // the links' targets are known only now, unless the view sizes rows already: measured
    // on threads of the GUI thread's priority while the stamps are checked (SettleRows)
    StartReadingAgain(*run);
    RunInSlices([&run] { return SettleRows(*run); });
    RunInSlices([&run] { return ReleaseOldRows(*run); });
    FinishShowing(*run);
    run->Work->Folders = WalkedFolders();
    LookForFindings(run->Work);
}

void ShowFilledList()
{
    SetEntryTextMuted(Ui.PathEntry, ShownText(App.BaseFolder));
    int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(Ui.IconStore), nullptr);
    SetStatusText(("Icons: " + std::to_string(rows)).c_str());
}

} // namespace

void PrepareStartupFill(bool links)
{
    AssertGuiThread();
    [[maybe_unused]] static const bool endedAtExit = std::atexit(EndFillsAtExit) == 0;
    App.IconEntries.clear();
    Pending[static_cast<int>(FillKind::Startup)] = StartFill(RequestOf(App.SizeFolder, links), false);
}

void WaitForStartupWalk()
{
    AssertGuiThread();
    FillRun* run = Pending[static_cast<int>(FillKind::Startup)].get();
    if (!run)
        return;
    WaitForFill(*run->Work, FillPhase::Reading);
    GiveEntriesToApp(*run);
    StartMeasuring(*run);
}

void PrepareRescan(const std::string& sizeFolder)
{
    AssertGuiThread();
    DiscardPreparedFill(FillKind::Rescan);
    if (!sizeFolder.empty())
        Pending[static_cast<int>(FillKind::Rescan)] = StartFill(RequestOf(sizeFolder + "/", LinksWanted()), false);
}

void DiscardPreparedFill(FillKind kind)
{
    AssertGuiThread();
    Pending[static_cast<int>(kind)].reset();
}

void ShowStartupFill()
{
    AssertGuiThread();
    ShowFill(FillKind::Startup, RequestOf(App.SizeFolder, LinksWanted()));
    ShowFilledList();
}

void RescanIconList(const std::string& sizeFolder)
{
    AssertGuiThread();
    App.SizeFolder = sizeFolder + "/";
    // a start-up fill not shown yet would bring back the rows of its own folder
    DiscardPreparedFill(FillKind::Startup);
    ShowFill(FillKind::Rescan, RequestOf(App.SizeFolder, LinksWanted()));
    ShowFilledList();
}

bool IconListFilling()
{
    return TickUnderWay;
}

void ClearIconList()
{
    AssertGuiThread();
    EndFindingsUnderWay();
    DetachIconStore();
    ReleaseIconRows(Ui.IconStore);
    AttachIconStore();
    App.IconFindings = ListFindings();
}

// The second stage of a fill, on the GUI thread: its rows written into a store of their own
// as they are read, the view given that store at the tick and its rows sized while the last
// are read, and the list's state taken over once all are there.
#include "list/fill_show.h"

#include "app/core/app_state.h"
#include "app/widgets/main_widgets.h"
#include "list/icon_list_view.h"
#include "list/icon_rows.h"
#include "list/shown_pictures.h"

namespace {

// GTK sizes rows for this long at a time, unless it runs out of rows first; while the tick
// waits, rows are written for as long between two slices of sizing.
constexpr gint64 SizingSliceMicroseconds = 28000;

// The view sizes the rows written so far once the texts measured ahead are measured: every
// name and folder, and then the links' targets found until then. False when it has
// nothing to do.
bool SizeShownRows(FillRun& run)
{
    if (!run.OldStore || !run.RowsToSize || !run.Measured || !run.Measured->MeasuringDone())
        return false;
    if (!run.LinksMeasuring) {
        MeasureLinkTargets(run);
        return false;
    }
    if (!run.SizesKept) {
        run.Measured->KeepSizes();
        run.SizesKept = true;
    }
    gint64 start = g_get_monotonic_time();
    SizeUnsizedRows();
    run.RowsToSize = g_get_monotonic_time() - start >= SizingSliceMicroseconds;
    return true;
}

} // namespace

FillRun::FillRun(std::shared_ptr<FillWork> work) : Work(std::move(work)), Store(NewIconStore())
{
}

FillRun::~FillRun()
{
    // a run whose rows were shown has handed its work on to the findings
    if (!FillReached(*Work, FillPhase::Finding))
        Work->Stopping.store(true);
    Measured.reset();
    if (OldStore)
        TakeBackStore(*this);
    if (Store)
        g_object_unref(Store);
}

void StartMeasuring(FillRun& run)
{
    if (run.Measured || !Ui.IconList || !FillReached(*run.Work, FillPhase::Reading))
        return;
    run.Measured = std::make_unique<IconTextMeasureRun>(Ui.IconList);
    run.Measured->Start(run.Work->DistinctTexts);
}

void GiveEntriesToApp(FillRun& run)
{
    if (run.EntriesGiven || !FillReached(*run.Work, FillPhase::Reading))
        return;
    App.IconEntries.swap(run.Work->EntriesForApp);
    run.Work->EntriesForApp = IconEntries();
    run.EntriesGiven = true;
}

bool WriteReadyRows(FillRun& run, gint64 until)
{
    FillWork& work = *run.Work;
    size_t ready = work.RowsReady.load(std::memory_order_acquire);
    if (run.RowsWritten < ready && run.OldStore)
        run.RowsToSize = true;
    while (run.RowsWritten < ready) {
        size_t i = run.RowsWritten++;
        AppendIconRow(run.Store, work.Entries[i], work.Rows[i], static_cast<int>(i));
        // the store holds the texts now; a row read again makes its own
        work.Rows[i] = IconRowTexts();
        if (run.RowsWritten % 64 == 0 && g_get_monotonic_time() >= until)
            break;
    }
    return run.RowsWritten < work.RowsReady.load(std::memory_order_acquire);
}

void ShowStoreEarly(FillRun& run)
{
    run.OldStore = Ui.IconStore;
    Ui.IconStore = GTK_LIST_STORE(g_object_ref(run.Store));
    ShowNewIconStore();
    ShowSizesAhead(&run.Work->Pictures);
    run.RowsToSize = true;
}

// Until every row is read, its rows are written as the workers finish them and sized by
// the view: nothing else runs.
void WaitUntilRead(FillRun& run)
{
    WaitForFill(*run.Work, FillPhase::Read, [&run] {
        StartMeasuring(run);
        bool busy = WriteReadyRows(run, g_get_monotonic_time() + SizingSliceMicroseconds);
        return SizeShownRows(run) || busy;
    });
}

void TakeBackStore(FillRun& run)
{
    if (!run.OldStore)
        return;
    ShowSizesAhead(nullptr);
    GtkListStore* shown = Ui.IconStore;
    Ui.IconStore = run.OldStore;
    run.OldStore = nullptr;
    ShowIconStoreFromTop();
    g_object_unref(shown);
}

void MeasureLinkTargets(FillRun& run)
{
    if (run.LinksMeasuring || !run.Measured)
        return;
    run.LinksMeasuring = true;
    FillWork& work = *run.Work;
    std::vector<std::string> targets;
    {
        std::lock_guard<std::mutex> hold(work.LinkLock);
        targets.assign(work.LinkTexts.begin(), work.LinkTexts.end());
        work.LinkTexts = std::unordered_set<std::string>();
    }
    targets.emplace_back();
    run.Measured->MeasureLater(std::move(targets));
}

void FinishShowing(FillRun& run)
{
    FillWork& work = *run.Work;
    while (WriteReadyRows(run, G_MAXINT64)) {
    }
    // the store holds the texts now, and the view sizes the rows left
    work.Rows = std::vector<IconRowTexts>();
    if (run.Measured && !run.SizesKept)
        run.Measured->KeepSizes();
    run.Measured.reset();
    g_object_unref(run.Store);
    run.Store = nullptr;
    // shown by no view now, the old store goes at once, without a signal for each row
    GtkListStore* old = run.OldStore;
    run.OldStore = nullptr;
    ReleaseIconRows(old);
    g_object_unref(old);
    ShowBatch(Ui.IconStore, work.Batch);
    GiveEntriesToApp(run);
    // a run that failed part way shows the rows it read
    App.IconEntries.resize(run.RowsWritten);
}

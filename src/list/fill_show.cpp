// The second stage of a fill, on the GUI thread: its rows written into a store of their own
// as they are read, the view given that store at the tick and its rows sized while the last
// are read, and the list's state taken over once all are there.
#include "list/fill_show.h"

#include "app/core/app_state.h"
#include "app/widgets/main_widgets.h"
#include "list/icon_list_view.h"
#include "list/icon_rows.h"
#include "list/shown_pictures.h"

#include <malloc.h>

namespace {

// GTK sizes rows for this long at a time, unless it runs out of rows first.
constexpr gint64 SizingSliceMicroseconds = 28000;
// At the tick, rows are written for at most this long in one slice, so that a slice and
// GTK's own sizing between two of them keep the window's loop well within a frame or two.
constexpr gint64 WritingSliceMicroseconds = 20000;
// The measured sizes of this many texts are kept for the view in one slice.
constexpr size_t TextsPerSlice = 16384;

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
        run.SizesKept = run.Measured->KeepSizesInPart(TextsPerSlice);
        return true;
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
    // rows shown before that began to go are not shown again
    if (OldStore && OldRowsGoing)
        g_object_unref(OldStore);
    else if (OldStore)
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
    size_t written = 0;
    while (run.RowsWritten < ready && written < RowsPerSlice) {
        size_t i = run.RowsWritten++;
        AppendIconRow(run.Store, work.Entries[i], work.Rows[i], static_cast<int>(i));
        // the store holds the texts now; a row read again makes its own
        work.Rows[i] = IconRowTexts();
        if (++written % 64 == 0 && g_get_monotonic_time() >= until)
            break;
    }
    CountSliceRows(written);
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
// the view, one or the other in a slice.
SliceOutcome ShowRowsAsRead(FillRun& run)
{
    StartMeasuring(run);
    size_t before = run.RowsWritten;
    if (WriteReadyRows(run, g_get_monotonic_time() + WritingSliceMicroseconds) || run.RowsWritten != before)
        return SliceOutcome::Worked;
    if (SizeShownRows(run))
        return SliceOutcome::Worked;
    return FillReached(*run.Work, FillPhase::Read) ? SliceOutcome::Done : SliceOutcome::Waiting;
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

SliceOutcome WriteLastRows(FillRun& run)
{
    if (WriteReadyRows(run, g_get_monotonic_time() + WritingSliceMicroseconds))
        return SliceOutcome::Worked;
    if (!run.Measured || run.SizesKept)
        return SliceOutcome::Done;
    // measuring the links' targets and keeping the sizes wait for the measuring threads
    if (!run.Measured->MeasuringDone())
        return SliceOutcome::Waiting;
    if (!run.LinksMeasuring)
        MeasureLinkTargets(run);
    else
        run.SizesKept = run.Measured->KeepSizesInPart(TextsPerSlice);
    return SliceOutcome::Worked;
}

SliceOutcome ReleaseOldRows(FillRun& run)
{
    GtkListStore* old = run.OldStore;
    if (!old && run.OldRowsGoing) {
        // the rows' texts were freed into many threads' arenas: their pages go back
        malloc_trim(0);
        run.OldRowsGoing = false;
        return SliceOutcome::Worked;
    }
    if (!old)
        return SliceOutcome::Done;
    if (!run.OldRowsGoing) {
        ForgetShownRows(old);
        run.OldRowsGoing = true;
    }
    // shown by no view now: its rows go without a view to tell
    gint64 until = g_get_monotonic_time() + WritingSliceMicroseconds;
    GtkTreeIter iter;
    bool more = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(old), &iter);
    for (size_t removed = 1; more; ++removed) {
        more = gtk_list_store_remove(old, &iter);
        if (more && removed % 256 == 0 && g_get_monotonic_time() >= until)
            return SliceOutcome::Worked;
    }
    run.OldStore = nullptr;
    g_object_unref(old);
    return SliceOutcome::Worked;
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
    while (ReleaseOldRows(run) != SliceOutcome::Done) {
    }
    ShowBatch(Ui.IconStore, work.Batch);
    // the rows drawn while they were written had no pictures yet
    gtk_widget_queue_draw(Ui.IconList);
    GiveEntriesToApp(run);
    // a run that failed part way shows the rows it read
    App.IconEntries.resize(run.RowsWritten);
}

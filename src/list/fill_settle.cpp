// The third stage of a fill, at its tick once every row is read: the files that may have
// changed since they were read are read again on a worker, and their rows written again a
// slice at a time.
#include "list/fill_settle.h"

#include "list/core/decode_pool.h"
#include "scan/core/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <new>

// What one row's file gave when it was read again: made on the worker.
struct RowReadAgain {
    IconRowTexts Texts;
    ListedPicture Picture;
    ShownRowsBatch Batch;   // of this one row
};

// The rows read again for one fill, shared by the GUI thread and the worker that reads
// them. Each field says which thread writes it and when it passes.
struct RowsReadAgain {
    // set by the GUI thread before the worker starts; the worker holds the work so that
    // the entries it reads stay
    std::shared_ptr<FillWork> Work;
    EntryStamps Stamps;       // the worker's from then on
    PixelKeeping Keeping;     // for the first rows of the store
    // the worker's until Known; read-only from then on
    std::vector<size_t> Rows;   // by entry, ascending
    std::vector<RowReadAgain> Results;
    std::atomic<bool> Known{false};
    // a result below Done is the GUI thread's
    std::atomic<size_t> Done{0};
    std::atomic<bool> Ended{false};   // set last: no result comes any more
    size_t Written = 0;               // the GUI thread's
};

namespace {

// How many rows the worker reads again between two wake-ups of the GUI thread's loop, whose
// slices write them.
constexpr size_t RowsPerWake = 256;

// The batch's picture of row i is that of one, a batch of row i alone, from now on.
void ReplaceInBatch(ShownRowsBatch& batch, size_t i, ShownRowsBatch& one)
{
    batch.Sources[i] = one.Sources[0];
    auto kept = std::find_if(batch.Kept.begin(), batch.Kept.end(),
                             [i](const auto& picture) { return picture.first == i; });
    if (kept != batch.Kept.end())
        batch.Kept.erase(kept);
    for (auto& picture : one.Kept)
        batch.Kept.emplace_back(i, std::move(picture.second));
}

// On the worker: the stamps of every entry are looked up again, and the entries whose
// stamps no longer hold are read again, in order, each result handed over as it comes.
void FindAndReadAgain(RowsReadAgain& again)
{
    FillWork& work = *again.Work;
    std::vector<size_t> rows = EntriesToReadAgain(work.Entries, again.Stamps, 0);
    again.Stamps = EntryStamps();
    IconEntries changed;
    for (size_t i : rows)
        changed.push_back(work.Entries[i]);
    // the rows read again keep their pixels where the first pass would have: they come
    // first among them, in order
    PixelKeeping keeping = again.Keeping;
    keeping.Rows = static_cast<size_t>(std::count_if(rows.begin(), rows.end(),
                                                     [&](size_t i) { return i < keeping.Rows; }));
    again.Results.resize(rows.size());
    again.Rows = std::move(rows);
    again.Known.store(true, std::memory_order_release);
    g_main_context_wakeup(nullptr);
    if (changed.empty())
        return;
    DecodeRun reading(changed, true, 0, keeping);
    for (size_t k = 0; k < changed.size() && !work.Stopping.load(); ++k) {
        DecodedEntry& result = reading.WaitFor(k);
        RowReadAgain& row = again.Results[k];
        AddToBatch(row.Batch, changed[k], result);
        row.Texts = IconRowTextsOf(changed[k], result, true);
        row.Picture = ListedPictureOf(result);
        again.Done.store(k + 1, std::memory_order_release);
        if ((k + 1) % RowsPerWake == 0)
            g_main_context_wakeup(nullptr);
    }
}

void ReadAgainOnWorker(RowsReadAgain& again)
{
    try {
        FindAndReadAgain(again);
    } catch (const std::bad_alloc&) {
        // the rows not read again stay as they were read first
    }
    again.Ended.store(true, std::memory_order_release);
    g_main_context_wakeup(nullptr);
}

// The rows read again so far are written again, at most RowsPerSlice of them.
SliceOutcome WriteRowsReadAgain(FillRun& run)
{
    RowsReadAgain& again = *run.ReadAgain;
    bool ended = again.Ended.load(std::memory_order_acquire);
    if (!again.Known.load(std::memory_order_acquire))
        return ended ? SliceOutcome::Done : SliceOutcome::Waiting;
    size_t done = again.Done.load(std::memory_order_acquire);
    FillWork& work = *run.Work;
    size_t written = 0;
    for (; again.Written < done && written < RowsPerSlice; ++again.Written, ++written) {
        size_t i = again.Rows[again.Written];
        RowReadAgain& row = again.Results[again.Written];
        ReplaceInBatch(work.Batch, i, row.Batch);
        work.Rows[i] = std::move(row.Texts);
        work.Pictures[i] = row.Picture;
        row = RowReadAgain();
        GtkTreeIter iter;
        if (i < run.RowsWritten &&
            gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(run.Store), &iter, nullptr, static_cast<int>(i)))
            SetIconRow(run.Store, &iter, work.Entries[i], work.Rows[i], static_cast<int>(i));
    }
    CountSliceRows(written);
    if (written > 0)
        return SliceOutcome::Worked;
    return ended ? SliceOutcome::Done : SliceOutcome::Waiting;
}

} // namespace

bool StillAnswers(FillRun& run, const FillRequest& request, bool listedAtTick)
{
    const FillWork& work = *run.Work;
    return !work.Failed && SameRequest(work.Request, request) && work.RowsReady.load() == work.Entries.size() &&
           (!listedAtTick || !AnyFolderChanged(work.Folders, work.ListedAt));
}

void StartReadingAgain(FillRun& run)
{
    auto again = std::make_shared<RowsReadAgain>();
    again->Work = run.Work;
    again->Stamps = std::move(run.Work->Stamps);
    run.Work->Stamps = EntryStamps();
    again->Keeping = ShownKeeping(0);
    run.ReadAgain = again;
    // the worker and its readers give way to the GUI thread, which writes their rows
    if (!StartLoneWorker([again] { ReadAgainOnWorker(*again); }, ThreadPriority::Background))
        ReadAgainOnWorker(*again);
}

SliceOutcome SettleRows(FillRun& run)
{
    SliceOutcome writing = WriteLastRows(run);
    if (writing == SliceOutcome::Worked)
        return writing;
    SliceOutcome again = run.ReadAgain ? WriteRowsReadAgain(run) : SliceOutcome::Done;
    return again == SliceOutcome::Done ? writing : again;
}

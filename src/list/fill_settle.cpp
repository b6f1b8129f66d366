// The third stage of a fill, at its tick once every row is read: the files that may have
// changed since they were read are read again.
#include "list/fill_settle.h"

#include "list/core/decode_pool.h"

#include <algorithm>

namespace {

// The batch's picture of row i is that of result from now on.
void ReplaceInBatch(ShownRowsBatch& batch, size_t i, const IconEntry& entry, DecodedEntry& result)
{
    ShownRowsBatch one;
    AddToBatch(one, entry, result);
    batch.Sources[i] = one.Sources[0];
    auto kept = std::find_if(batch.Kept.begin(), batch.Kept.end(),
                             [i](const auto& picture) { return picture.first == i; });
    if (kept != batch.Kept.end())
        batch.Kept.erase(kept);
    for (auto& picture : one.Kept)
        batch.Kept.emplace_back(i, std::move(picture.second));
}

} // namespace

bool StillAnswers(FillRun& run, const FillRequest& request, bool listedAtTick)
{
    const FillWork& work = *run.Work;
    return !work.Failed && SameRequest(work.Request, request) && work.RowsReady.load() == work.Entries.size() &&
           (!listedAtTick || !AnyFolderChanged(work.Folders, work.ListedAt));
}

void ReadChangedRowsAgain(FillRun& run)
{
    FillWork& work = *run.Work;
    std::vector<size_t> again = EntriesToReadAgain(work.Entries, work.Stamps, 0);
    work.Stamps = EntryStamps();
    if (again.empty())
        return;
    IconEntries changed;
    for (size_t i : again)
        changed.push_back(work.Entries[i]);
    // the rows read again keep their pixels where the first pass would have: they come
    // first among them, in order
    PixelKeeping keeping = ShownKeeping(0);
    keeping.Rows = static_cast<size_t>(std::count_if(again.begin(), again.end(),
                                                     [&](size_t i) { return i < keeping.Rows; }));
    DecodeRun reading(changed, true, 0, keeping);
    for (size_t k = 0; k < again.size(); ++k) {
        size_t i = again[k];
        DecodedEntry& result = reading.WaitFor(k);
        ReplaceInBatch(work.Batch, i, work.Entries[i], result);
        work.Rows[i] = IconRowTextsOf(work.Entries[i], result, true);
        work.Pictures[i] = ListedPictureOf(result);
        GtkTreeIter iter;
        if (i < run.RowsWritten &&
            gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(run.Store), &iter, nullptr, static_cast<int>(i)))
            SetIconRow(run.Store, &iter, work.Entries[i], work.Rows[i], static_cast<int>(i));
    }
}

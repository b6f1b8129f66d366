// The first stage of a fill: the walk, the sort, the texts to measure, the reading and
// stamping of every file and the rows' texts, on the preparer's thread.
#include "list/fill_prepare.h"

#include "app/widgets/widget_text.h"
#include "list/core/decode_pool.h"
#include "list/core/sort_order.h"
#include "list/text_measure_run.h"

#include <malloc.h>
#include <new>
#include <string_view>
#include <unordered_map>

namespace {

// How many rows the workers finish between two wake-ups of the GUI thread.
constexpr size_t RowsPerWake = 256;

void WalkAndSort(FillWork& work)
{
    const FillRequest& request = work.Request;
    work.ListedAt = StampClock();
    WalkOptions options;
    options.Links = request.Links;
    options.Folders = &work.Folders;
    ScanIconFiles(request.BaseFolder + request.SizeFolder, options, work.Entries);
    SortIconEntries(work.Entries);
    work.DistinctTexts = DistinctEntryTexts(work.Entries);
    work.EntriesForApp = work.Entries;
    work.Rows.resize(work.Entries.size());
    work.Pictures.resize(work.Entries.size());
}

void CompleteRow(FillWork& work, size_t i, DecodedEntry& result)
{
    IconRowTexts& row = work.Rows[i];
    row.RawLink = result.LinkTarget;
    row.Link = ShownText(result.LinkTarget);
    if (!row.Link.empty()) {
        std::lock_guard<std::mutex> hold(work.LinkLock);
        work.LinkTexts.insert(row.Link);
    }
    row.Coloured = result.IsLink;
    work.Pictures[i] = ListedPictureOf(result);
    AddToBatch(work.Batch, work.Entries[i], result);
}

void ReadAndComplete(FillWork& work)
{
    std::unordered_map<std::string_view, std::string> folders;
    for (const IconEntry& entry : work.Entries)
        if (folders.find(entry.FolderPath) == folders.end())
            folders.emplace(entry.FolderPath, ShownText(entry.FolderPath));
    // on the reading threads, besides each entry's stamp, taken by the reader before
    // anything of the file is read: the texts that need no reading
    std::function<void(size_t)> name = [&](size_t i) {
        work.Rows[i].Name = ShownText(work.Entries[i].FileName);
        work.Rows[i].Folder = folders.find(work.Entries[i].FolderPath)->second;
    };
    work.Stamps.TakenAt = StampClock();
    DecodeRun run(work.Entries, true, 0, ShownKeeping(0), &name, &work.Stamps.Stamps);
    // while the files are read: the groups the tick stamps them again by
    work.Stamps.Groups = GroupByFolder(work.Entries);
    for (size_t i = 0; i < work.Entries.size() && !work.Stopping.load(); ++i) {
        CompleteRow(work, i, run.WaitFor(i));
        if ((i + 1) % RowsPerWake == 0 || i + 1 == work.Entries.size()) {
            NoteRowsReady(work, i + 1);
            work.WakeForRows(work);
        }
    }
}

} // namespace

void PrepareFill(FillWork& work)
{
    try {
        WalkAndSort(work);
        if (!work.Stopping.load()) {
            AdvanceFill(work, FillPhase::Reading);
            work.WakeForRows(work);
            ReadAndComplete(work);
        }
    } catch (const std::bad_alloc&) {
        work.Failed = true;
    }
    work.Failed = work.Failed || work.Stopping.load();
    AdvanceFill(work, FillPhase::Read);
    // as after any fill: the workers' arenas hand their pages back
    malloc_trim(0);
}

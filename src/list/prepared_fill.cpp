// The work of a fill, begun as soon as its request is known, while the waiting text shows.
#include "list/prepared_fill.h"

#include "app/core/app_state.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_text.h"
#include "audit/core/row_findings.h"
#include "list/core/decode_pool.h"
#include "list/core/entry_stamps.h"
#include "list/core/sort_order.h"
#include "list/icon_list_view.h"
#include "list/icon_rows.h"
#include "list/icon_text_sizes.h"
#include "list/shown_pictures.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <unistd.h>

namespace {

// The rows written into the waiting store at one time, between which GTK paints and
// takes input; and how many rows the workers finish between two wake-ups of the GUI thread.
constexpr gint64 WritingSliceMicroseconds = 4000;
// GTK sizes rows for this long at a time, unless it runs out of rows first; while the tick
// waits, rows are written for as long between two slices of sizing.
constexpr gint64 SizingSliceMicroseconds = 28000;
constexpr size_t RowsPerWake = 256;
// How far below the GUI thread the fill's threads run: a tenth of its share where both wait
// for one core.
constexpr int WorkerNiceness = 10;

struct PreparedFill {
    // the request
    FillKind Kind = FillKind::Startup;
    std::string BaseFolder, SizeFolder;   // SizeFolder ends with '/'
    bool Links = true;
    unsigned Generation = 0;

    // the entries read: a rescan's own walk, or App.IconEntries for the start-up fill, which
    // the worker walks into and sorts in place and nothing else changes before the tick
    IconEntries Walked;
    IconEntries* Entries = &Walked;

    // written by the worker; read by the GUI thread once the rows are read (ReadDone), and
    // the rows below RowsReady while it runs; Findings once it has joined the worker
    WalkedFolders Folders;
    timespec ListedAt = {};
    EntryStamps Stamps;
    std::vector<IconRowTexts> Rows;
    std::mutex LinkLock;
    std::unordered_set<std::string> LinkTexts;   // under LinkLock: the links' distinct targets as shown
    std::vector<ListedPicture> Pictures;
    ShownRowsBatch Batch;
    ListFindings Findings;
    bool Failed = false;
    std::atomic<size_t> RowsReady{0};
    std::atomic<bool> Stopping{false};
    std::atomic<bool> WakePending{false};
    // the rows are read: all the tick waits for, writing a start-up fill's rows as the
    // workers finish them. The worker goes on with a start-up fill's findings, and writes
    // nothing else but them from then on.
    std::mutex ReadLock;
    std::condition_variable ReadProgress;
    bool Sorted = false;     // under ReadLock: the entries are walked and sorted
    bool ReadDone = false;   // under ReadLock
    bool StampsChecked = false;   // under ReadLock: by the tick, which lets the findings start
    std::atomic<bool> FindingsDone{false};

    // the GUI thread's own, but for the start-up's texts, which the worker collects into
    // Measured before it marks the entries sorted
    std::unique_ptr<IconTextMeasureRun> Measured;
    GtkListStore* Store = nullptr;        // the start-up fill's rows, shown by no view yet
    size_t RowsWritten = 0;
    // at the start-up fill's tick, while the last rows are read: the view shows the store
    // and sizes its rows, and OldStore holds what it showed before until the fill is shown
    GtkListStore* OldStore = nullptr;
    bool LinksMeasuring = false;  // the links' targets found so far are being measured
    bool SizesKept = false;       // ... and they are the view's, with the names and folders
    bool RowsToSize = false;      // rows were written, or left unsized, since the view last sized rows
    std::thread Worker;

    ~PreparedFill()
    {
        Stopping.store(true);
        {
            std::lock_guard<std::mutex> hold(ReadLock);
        }
        ReadProgress.notify_all();
        if (Worker.joinable())
            Worker.join();
        Measured.reset();
        if (Store)
            g_object_unref(Store);
        if (OldStore)
            g_object_unref(OldStore);
    }
};

std::unique_ptr<PreparedFill> Prepared[2];   // by FillKind
// A start-up fill whose rows are shown, while its worker still looks for their findings.
std::unique_ptr<PreparedFill> FindingsUnderWay;
unsigned LastGeneration = 0;

PreparedFill* FillOfGeneration(unsigned generation)
{
    for (auto& fill : Prepared)
        if (fill && fill->Generation == generation)
            return fill.get();
    return nullptr;
}

gboolean OnPreparedRowsReady(gpointer generation);
gboolean OnFindingsFound(gpointer generation);

// Runs on the worker: wakes a tick that waits for the reading, and otherwise the GUI
// thread's loop with GLib's thread-safe wake-up, once until the GUI thread has caught up.
void WakeGuiThread(PreparedFill& fill)
{
    if (fill.Kind != FillKind::Startup)
        return;
    {
        std::lock_guard<std::mutex> hold(fill.ReadLock);
    }
    fill.ReadProgress.notify_all();
    if (!fill.WakePending.exchange(true))
        g_idle_add_full(G_PRIORITY_LOW, OnPreparedRowsReady, GUINT_TO_POINTER(fill.Generation), nullptr);
}

void CompleteRow(PreparedFill& fill, size_t i, DecodedEntry& result)
{
    IconRowTexts& row = fill.Rows[i];
    row.RawLink = result.LinkTarget;
    row.Link = ShownText(result.LinkTarget);
    if (!row.Link.empty()) {
        std::lock_guard<std::mutex> hold(fill.LinkLock);
        fill.LinkTexts.insert(row.Link);
    }
    row.Coloured = result.IsLink;
    fill.Pictures[i] = ListedPictureOf(result);
    AddToBatch(fill.Batch, (*fill.Entries)[i], result);
}

void ReadAndComplete(PreparedFill& fill)
{
    std::unordered_map<std::string_view, std::string> folders;
    for (const IconEntry& entry : *fill.Entries)
        if (folders.find(entry.FolderPath) == folders.end())
            folders.emplace(entry.FolderPath, ShownText(entry.FolderPath));
    fill.Rows.resize(fill.Entries->size());
    fill.Pictures.resize(fill.Entries->size());
    // on the reading threads, besides each entry's stamp, taken by the reader before
    // anything of the file is read: the texts that need no reading
    std::function<void(size_t)> name = [&](size_t i) {
        fill.Rows[i].Name = ShownText((*fill.Entries)[i].FileName);
        fill.Rows[i].Folder = folders.find((*fill.Entries)[i].FolderPath)->second;
    };
    fill.Stamps.TakenAt = StampClock();
    {
        DecodeRun run(*fill.Entries, true, 0, ShownKeeping(0), &name, &fill.Stamps.Stamps);
        // while the files are read: the groups the tick stamps them again by
        fill.Stamps.Groups = GroupByFolder(*fill.Entries);
        for (size_t i = 0; i < fill.Entries->size() && !fill.Stopping.load(); ++i) {
            CompleteRow(fill, i, run.WaitFor(i));
            fill.RowsReady.store(i + 1, std::memory_order_release);
            if ((i + 1) % RowsPerWake == 0)
                WakeGuiThread(fill);
        }
    }
    WakeGuiThread(fill);
    // as after any fill: the workers' arenas hand their pages back
    malloc_trim(0);
}

void MarkSorted(PreparedFill& fill)
{
    {
        std::lock_guard<std::mutex> hold(fill.ReadLock);
        fill.Sorted = true;
    }
    fill.ReadProgress.notify_all();
}

void ReadEntries(PreparedFill& fill)
{
    try {
        fill.ListedAt = StampClock();
        WalkOptions options;
        options.Links = fill.Links;
        options.Folders = &fill.Folders;
        ScanIconFiles(fill.BaseFolder + fill.SizeFolder, options, *fill.Entries);
        if (fill.Stopping.load())
            return;
        SortIconEntries(*fill.Entries);
        // the start-up's texts are measured once the window has its view (WaitForStartupWalk)
        if (fill.Kind == FillKind::Startup)
            fill.Measured->Collect(*fill.Entries);
        MarkSorted(fill);
        if (fill.Kind == FillKind::Rescan)
            fill.Measured->Start(*fill.Entries);
        ReadAndComplete(fill);
    } catch (const std::bad_alloc&) {
        fill.Failed = true;
    }
}

void FindFillFindings(PreparedFill& fill)
{
    if (fill.Failed || fill.Stopping.load())
        return;
    // the start-up's are looked for while the GUI thread sizes the rows it has left and
    // draws the first: on every core, at a lower priority than it
    try {
        FindListFindings(*fill.Entries, fill.BaseFolder + fill.SizeFolder, fill.Pictures, 0, fill.Findings);
    } catch (const std::bad_alloc&) {
        // rows without findings: their tooltips stay empty
        fill.Findings = ListFindings();
    }
}

void MarkRead(PreparedFill& fill)
{
    {
        std::lock_guard<std::mutex> hold(fill.ReadLock);
        fill.ReadDone = true;
    }
    fill.ReadProgress.notify_all();
}

// The worker, and every thread it starts, which take its priority, give way to the GUI
// thread wherever they share a core with it: the window is built, its rows written and
// sized first.
void GiveWayToGuiThread()
{
    id_t thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    int niceness = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(niceness + WorkerNiceness, 19));
}

// The findings, which only the tooltips show, are not waited for by the start-up tick:
// they are looked for while the view sizes the rows. A rescan's are, as its entries become
// App's at the tick.
void PrepareOnWorker(PreparedFill& fill)
{
    GiveWayToGuiThread();
    ReadEntries(fill);
    if (fill.Kind == FillKind::Rescan) {
        FindFillFindings(fill);
        MarkRead(fill);
        return;
    }
    MarkRead(fill);
    // the findings look the files up again: they wait until the tick has checked the
    // stamps, so that the two do not share the folders' lookups
    {
        std::unique_lock<std::mutex> hold(fill.ReadLock);
        fill.ReadProgress.wait(hold, [&] { return fill.StampsChecked || fill.Stopping.load(); });
    }
    FindFillFindings(fill);
    fill.FindingsDone.store(true);
    if (!fill.Stopping.load())
        g_idle_add_full(G_PRIORITY_LOW, OnFindingsFound, GUINT_TO_POINTER(fill.Generation), nullptr);
}

void LetFindingsStart(PreparedFill& fill)
{
    {
        std::lock_guard<std::mutex> hold(fill.ReadLock);
        fill.StampsChecked = true;
    }
    fill.ReadProgress.notify_all();
}

void JoinWorker(PreparedFill& fill)
{
    if (fill.Worker.joinable())
        fill.Worker.join();
}

// Writes the rows the workers have finished into the waiting store, for at most a slice
// of time; true while more are finished than written.
bool WriteReadyRows(PreparedFill& fill, gint64 until)
{
    size_t ready = fill.RowsReady.load(std::memory_order_acquire);
    if (fill.RowsWritten < ready && fill.OldStore)
        fill.RowsToSize = true;
    while (fill.RowsWritten < ready) {
        size_t i = fill.RowsWritten++;
        AppendIconRow(fill.Store, (*fill.Entries)[i], fill.Rows[i], static_cast<int>(i));
        // the store holds the texts now; a row read again makes its own
        fill.Rows[i] = IconRowTexts();
        if (fill.RowsWritten % 64 == 0 && g_get_monotonic_time() >= until)
            break;
    }
    return fill.RowsWritten < fill.RowsReady.load(std::memory_order_acquire);
}

// The links' targets found so far, measured with the rows' other texts (those found later
// are measured by the view as it needs them).
void MeasureLinkTargets(PreparedFill& fill)
{
    std::vector<std::string> targets;
    {
        std::lock_guard<std::mutex> hold(fill.LinkLock);
        targets.assign(fill.LinkTexts.begin(), fill.LinkTexts.end());
        fill.LinkTexts = std::unordered_set<std::string>();
    }
    // with the empty target of the other rows
    targets.emplace_back();
    fill.Measured->MeasureLater(std::move(targets));
}

// The view shows the start-up store while its last rows are read, and sizes the rows
// written so far once the texts measured ahead are measured: every name and folder, and
// then the links' targets found until then, while the rows are written. False when it has
// nothing to do.
bool SizeShownRows(PreparedFill& fill)
{
    if (!fill.OldStore || !fill.RowsToSize || !fill.Measured->MeasuringDone())
        return false;
    if (!fill.LinksMeasuring) {
        MeasureLinkTargets(fill);
        fill.LinksMeasuring = true;
        return false;
    }
    if (!fill.SizesKept) {
        fill.Measured->KeepSizes();
        fill.SizesKept = true;
    }
    gint64 start = g_get_monotonic_time();
    SizeUnsizedRows();
    fill.RowsToSize = g_get_monotonic_time() - start >= SizingSliceMicroseconds;
    return true;
}

// Until every row is read. Meanwhile a start-up fill's rows are written into its store as
// the workers finish them, and sized where the view shows them already: nothing else runs.
void WaitUntilRead(PreparedFill& fill)
{
    std::unique_lock<std::mutex> hold(fill.ReadLock);
    while (!fill.ReadDone) {
        hold.unlock();
        bool busy = fill.Store && WriteReadyRows(fill, g_get_monotonic_time() + SizingSliceMicroseconds);
        busy = SizeShownRows(fill) || busy;
        hold.lock();
        // a rescan's rows are written once all are read
        bool rowsWaiting = fill.Store && fill.RowsWritten < fill.RowsReady.load(std::memory_order_acquire);
        if (!busy && !rowsWaiting && !fill.ReadDone)
            fill.ReadProgress.wait(hold);
    }
}

// Writing rows into a store that no view shows is not a user action: nothing is queued
// for the dispatcher, and nothing on screen changes.
gboolean OnPreparedRowsReady(gpointer generation)
{
    PreparedFill* fill = FillOfGeneration(GPOINTER_TO_UINT(generation));
    if (!fill)
        return FALSE;
    if (WriteReadyRows(*fill, g_get_monotonic_time() + WritingSliceMicroseconds))
        return TRUE;
    fill->WakePending.store(false);
    // rows finished while the flag was still set sent no wake-up of their own
    if (fill->RowsWritten < fill->RowsReady.load(std::memory_order_acquire) && !fill->WakePending.exchange(true))
        return TRUE;
    return FALSE;
}

// The worker has found the findings of the rows shown: they are taken at once, so that the
// work's memory and thread go.
gboolean OnFindingsFound(gpointer generation)
{
    if (FindingsUnderWay && FindingsUnderWay->Generation == GPOINTER_TO_UINT(generation))
        TakeFindingsUnderWay();
    return FALSE;
}

// exit() can come while a fill's workers still read App.IconEntries (GDK ends the process
// so when its display goes, and a return from main without ReleaseResources does too),
// and App goes among the statics in no set order with the fills here, whose destructors
// join the workers. Registered after App is made, this runs before App goes.
void EndFillsAtExit()
{
    DiscardPreparedFill(FillKind::Rescan);
    DiscardPreparedFill(FillKind::Startup);
}

// A start-up fill begins before the window is built, and measures its texts for the view
// once the window has one; a rescan measures them as soon as its entries are sorted.
void StartPreparing(FillKind kind, std::unique_ptr<PreparedFill> fill)
{
    [[maybe_unused]] static const bool endedAtExit = std::atexit(EndFillsAtExit) == 0;
    fill->Kind = kind;
    fill->Generation = ++LastGeneration;
    fill->Measured = std::make_unique<IconTextMeasureRun>(kind == FillKind::Rescan ? Ui.IconList : nullptr);
    // the start-up fill's rows are written ahead into a store of their own, which the
    // view is given at the tick; a rescan writes its rows into the list's own store at the
    // tick, which stays the same object for as long as the window lives
    if (kind == FillKind::Startup)
        fill->Store = NewIconStore();
    PreparedFill& started = *fill;
    Prepared[static_cast<int>(kind)] = std::move(fill);
    try {
        started.Worker = std::thread(PrepareOnWorker, std::ref(started));
    } catch (const std::system_error&) {
        Prepared[static_cast<int>(kind)].reset();
    }
}

// Rows read before the tick whose files may have changed since are read again now, so
// that every row is of its file as it is at the tick or later.
void ReadChangedRowsAgain(PreparedFill& fill)
{
    std::vector<size_t> again = EntriesToReadAgain(*fill.Entries, fill.Stamps, 0);
    LetFindingsStart(fill);
    if (again.empty())
        return;
    // the findings are looked for again below, over the pictures as they are now
    JoinWorker(fill);
    IconEntries changed;
    for (size_t i : again)
        changed.push_back((*fill.Entries)[i]);
    // the rows read again keep their pixels where the first pass would have: they come
    // first among them, in order
    PixelKeeping keeping = ShownKeeping(0);
    keeping.Rows = static_cast<size_t>(std::count_if(again.begin(), again.end(),
                                                     [&](size_t i) { return i < keeping.Rows; }));
    DecodeRun run(changed, true, 0, keeping);
    for (size_t k = 0; k < again.size(); ++k) {
        size_t i = again[k];
        DecodedEntry& result = run.WaitFor(k);
        ShownRowsBatch one;
        AddToBatch(one, (*fill.Entries)[i], result);
        fill.Batch.Sources[i] = one.Sources[0];
        auto kept = std::find_if(fill.Batch.Kept.begin(), fill.Batch.Kept.end(),
                                 [i](const auto& picture) { return picture.first == i; });
        if (kept != fill.Batch.Kept.end())
            fill.Batch.Kept.erase(kept);
        for (auto& picture : one.Kept)
            fill.Batch.Kept.emplace_back(i, std::move(picture.second));
        fill.Rows[i] = IconRowTextsOf((*fill.Entries)[i], result, true);
        fill.Pictures[i] = ListedPictureOf(result);
        GtkTreeIter iter;
        if (i < fill.RowsWritten &&
            gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(fill.Store), &iter, nullptr, static_cast<int>(i)))
            SetIconRow(fill.Store, &iter, (*fill.Entries)[i], fill.Rows[i], static_cast<int>(i));
    }
    FindListFindings(*fill.Entries, fill.BaseFolder + fill.SizeFolder, fill.Pictures, 0, fill.Findings);
}

bool RequestMatches(const PreparedFill& fill)
{
    return fill.Links == LinksWanted() && fill.BaseFolder == App.BaseFolder && fill.SizeFolder == App.SizeFolder;
}

bool AnswersRequest(const PreparedFill& fill)
{
    return !fill.Failed && RequestMatches(fill) && fill.RowsReady.load() == fill.Entries->size();
}

// At the start-up fill's tick, before its last rows are read: the view shows its store,
// which it is the first to show, and sizes the rows as they are written. Nothing is drawn
// until the tick is done.
void ShowStartupStoreEarly(PreparedFill& fill)
{
    fill.OldStore = Ui.IconStore;
    Ui.IconStore = GTK_LIST_STORE(g_object_ref(fill.Store));
    ShowFirstIconStore();
    ShowSizesAhead(&fill.Pictures);
    fill.RowsToSize = true;
}

// A start-up fill shown early that turns out not to answer: the view shows what it showed.
void TakeBackStartupStore(PreparedFill& fill)
{
    if (!fill.OldStore)
        return;
    ShowSizesAhead(nullptr);
    GtkListStore* shown = Ui.IconStore;
    Ui.IconStore = fill.OldStore;
    fill.OldStore = nullptr;
    ShowIconStoreFromTop();
    g_object_unref(shown);
}

// The old rows go with their pictures; the view shows the new store from its first row.
void ShowStartupStore(PreparedFill& fill)
{
    while (WriteReadyRows(fill, G_MAXINT64)) {
    }
    // the store holds the texts now, and the view sizes the rows left
    fill.Rows = std::vector<IconRowTexts>();
    if (!fill.SizesKept)
        fill.Measured->KeepSizes();
    g_object_unref(fill.Store);
    fill.Store = nullptr;
    // shown by no view now, the old store goes at once, without a signal for each row
    GtkListStore* old = fill.OldStore;
    fill.OldStore = nullptr;
    ReleaseIconRows(old);
    g_object_unref(old);
    ShowBatch(Ui.IconStore, fill.Batch);
}

// The old rows go with their pictures, and the list's store takes the new ones.
void ShowRescanRows(PreparedFill& fill)
{
    DetachIconStore();
    ReleaseIconRows(Ui.IconStore);
    fill.Store = Ui.IconStore;
    WriteReadyRows(fill, G_MAXINT64);
    fill.Store = nullptr;
    fill.Rows = std::vector<IconRowTexts>();
    fill.Measured->KeepSizes();
    AttachIconStore();
    ShowBatch(Ui.IconStore, fill.Batch);
}

} // namespace

bool PrepareStartupFill(bool links)
{
    auto fill = std::make_unique<PreparedFill>();
    fill->BaseFolder = App.BaseFolder;
    fill->SizeFolder = App.SizeFolder;
    fill->Links = links;
    App.IconEntries.clear();
    fill->Entries = &App.IconEntries;
    StartPreparing(FillKind::Startup, std::move(fill));
    return Prepared[static_cast<int>(FillKind::Startup)] != nullptr;
}

void WaitForStartupWalk()
{
    PreparedFill* fill = Prepared[static_cast<int>(FillKind::Startup)].get();
    if (!fill)
        return;
    {
        std::unique_lock<std::mutex> hold(fill->ReadLock);
        fill->ReadProgress.wait(hold, [&] { return fill->Sorted || fill->ReadDone; });
        if (!fill->Sorted)
            return;
    }
    fill->Measured->UseView(Ui.IconList);
    fill->Measured->Start(*fill->Entries);
}

void PrepareRescan(const std::string& sizeFolder)
{
    DiscardPreparedFill(FillKind::Rescan);
    if (sizeFolder.empty())
        return;
    auto fill = std::make_unique<PreparedFill>();
    fill->BaseFolder = App.BaseFolder;
    fill->SizeFolder = sizeFolder + "/";
    fill->Links = LinksWanted();
    StartPreparing(FillKind::Rescan, std::move(fill));
}

void DiscardPreparedFill(FillKind kind)
{
    Prepared[static_cast<int>(kind)].reset();
    if (kind == FillKind::Startup)
        FindingsUnderWay.reset();
}

void EndFindingsUnderWay()
{
    FindingsUnderWay.reset();
}

void TakeFindingsUnderWay()
{
    if (!FindingsUnderWay)
        return;
    JoinWorker(*FindingsUnderWay);
    App.IconFindings = std::move(FindingsUnderWay->Findings);
    FindingsUnderWay.reset();
}

bool FindingsPending()
{
    return FindingsUnderWay != nullptr;
}

bool ShowPreparedFill(FillKind kind)
{
    std::unique_ptr<PreparedFill> fill = std::move(Prepared[static_cast<int>(kind)]);
    if (!fill || !Ui.IconList)
        return false;
    // nothing else runs until the tick is done: a start-up fill that answers the window
    // gives the view its rows now, to be sized while the last are read
    if (kind == FillKind::Startup && RequestMatches(*fill))
        ShowStartupStoreEarly(*fill);
    WaitUntilRead(*fill);
    if (!AnswersRequest(*fill) || (kind == FillKind::Rescan && AnyFolderChanged(fill->Folders, fill->ListedAt))) {
        TakeBackStartupStore(*fill);
        return false;
    }
    // the links' targets are known only now, unless the view sizes rows already: measured
    // on threads of the GUI thread's priority while the stamps are checked
    if (!fill->LinksMeasuring)
        MeasureLinkTargets(*fill);
    ReadChangedRowsAgain(*fill);
    fill->Stamps = EntryStamps();
    if (kind == FillKind::Startup)
        ShowStartupStore(*fill);
    else
        ShowRescanRows(*fill);
    if (kind == FillKind::Rescan) {
        JoinWorker(*fill);
        App.IconEntries.swap(fill->Walked);
    }
    App.IconFindings = ListFindings();
    // what the rows were made from goes now; the findings keep only what they look at
    fill->Folders = WalkedFolders();
    fill->Measured.reset();
    // found already, or the worker's wake-up comes once they are
    FindingsUnderWay = std::move(fill);
    if (kind == FillKind::Rescan || FindingsUnderWay->FindingsDone.load())
        TakeFindingsUnderWay();
    return true;
}

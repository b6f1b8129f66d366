// The shown names and folders of the icon entries, measured ahead on worker threads while
// the pictures decode, so that the icon list sizes its rows without laying text out.
#pragma once
#include "list/cell_text_sizes.h"
#include "scan/core/walker.h"
#include "scan/core/worker_threads.h"

#include <atomic>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <vector>

// The entries' names and folders, each once, as the measure run takes them: on any thread.
std::vector<const std::string*> DistinctEntryTexts(const IconEntries& entries);

// Lives for one fill of the list, on the GUI thread: made for the view and started once the
// entries' distinct names and folders are known; KeepSizes waits for the workers, forgets
// the old rows' sizes and keeps what they measured for the view. The texts must stay
// unchanged while it lives.
class IconTextMeasureRun {
public:
    explicit IconTextMeasureRun(GtkWidget* view);
    ~IconTextMeasureRun();
    IconTextMeasureRun(const IconTextMeasureRun&) = delete;
    IconTextMeasureRun& operator=(const IconTextMeasureRun&) = delete;

    void Start(std::vector<const std::string*> texts);
    // Texts known only once the files are read, in the form shown (the links' targets):
    // measured on threads of their own, once the run is started, whose priority they take;
    // called after Start.
    void MeasureLater(std::vector<std::string> shownTexts);
    void KeepSizes();
    // KeepSizes in parts, of at most count texts: true once all are kept. Called only once
    // MeasuringDone, so that it never waits.
    bool KeepSizesInPart(size_t count);
    // True while no worker measures: every text given so far is measured, and KeepSizes
    // does not wait.
    bool MeasuringDone() const;

private:
    void Measure(size_t worker);
    void MeasureShown(size_t worker);
    void StartMeasuring(unsigned threads, void (IconTextMeasureRun::*measure)(size_t));
    void Join();

    GtkWidget* View = nullptr;
    std::unique_ptr<TextFontSetup> Setup;
    std::vector<const std::string*> Texts;   // the distinct raw names and folders
    std::atomic<size_t> NextChunk{0};
    std::atomic<int> WorkersMeasuring{0};
    std::vector<std::string> LaterTexts;
    std::atomic<size_t> NextLater{0};
    std::vector<MeasuredTexts> Results;      // one list for each worker
    std::atomic<size_t> NextResults{0};      // the next worker's list
    bool SizesForgotten = false;             // the old rows' sizes: KeepSizesInPart begun
    size_t KeepingList = 0, KeepingAt = 0;   // the next text it keeps
    WorkerThreads Workers;   // last: its threads use everything above
};

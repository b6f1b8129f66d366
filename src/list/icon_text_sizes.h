// The shown names and folders of the icon entries, measured ahead on worker threads while
// the pictures decode, so that the icon list sizes its rows without laying text out.
#pragma once
#include "list/text_sizes.h"
#include "scan/core/walker.h"

#include <atomic>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Lives for one fill of the list: made on the GUI thread for the view, started from any
// thread once the entries are known; KeepSizes, back on the GUI thread, waits for the
// workers, forgets the old rows' sizes and keeps what they measured for the view. entries
// must stay unchanged while it lives. Made without a view, it can collect the distinct
// texts of the entries ahead on any thread, and is started once UseView has given it one.
class IconTextMeasureRun {
public:
    explicit IconTextMeasureRun(GtkWidget* view);
    ~IconTextMeasureRun();
    IconTextMeasureRun(const IconTextMeasureRun&) = delete;
    IconTextMeasureRun& operator=(const IconTextMeasureRun&) = delete;

    void Collect(const IconEntries& entries);
    void UseView(GtkWidget* view);
    void Start(const IconEntries& entries);
    // Texts known only once the files are read, in the form shown (the links' targets):
    // measured on threads of their own, once the run is started, whose priority they take;
    // called after Start, on its thread or one that follows it.
    void MeasureLater(std::vector<std::string> shownTexts);
    void KeepSizes();
    // True while no worker measures: every text given so far is measured, and KeepSizes
    // does not wait. On the thread that started the workers.
    bool MeasuringDone() const;

private:
    void Measure(size_t worker);
    void MeasureShown(size_t worker);
    void Join();

    GtkWidget* View = nullptr;
    std::unique_ptr<TextFontSetup> Setup;
    std::vector<const std::string*> Texts;   // the distinct raw names and folders
    bool Collected = false;
    std::atomic<size_t> NextChunk{0};
    std::atomic<int> WorkersMeasuring{0};
    std::vector<std::string> LaterTexts;
    std::atomic<size_t> NextLater{0};
    std::vector<MeasuredTexts> Results;      // one list for each worker
    std::vector<std::thread> Workers;
};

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

// Lives for one fill of the list: the constructor forgets the old rows' sizes and starts
// the workers; the destructor joins them and keeps what they measured for the view. Does
// nothing in the reference look, whose stock cells measure for themselves. entries must
// stay unchanged while it lives.
class IconTextMeasureRun {
public:
    IconTextMeasureRun(GtkWidget* view, const IconEntries& entries);
    ~IconTextMeasureRun();
    IconTextMeasureRun(const IconTextMeasureRun&) = delete;
    IconTextMeasureRun& operator=(const IconTextMeasureRun&) = delete;

private:
    void Measure(size_t worker);

    GtkWidget* View = nullptr;
    std::unique_ptr<TextFontSetup> Setup;
    std::vector<const std::string*> Texts;   // the distinct raw names and folders
    std::atomic<size_t> NextChunk{0};
    std::vector<MeasuredTexts> Results;      // one list for each worker
    std::vector<std::thread> Workers;
};

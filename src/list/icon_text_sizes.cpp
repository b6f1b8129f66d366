// The shown names and folders of the icon entries, measured ahead on worker threads while
// the pictures decode, so that the icon list sizes its rows without laying text out.
#include "list/icon_text_sizes.h"

#include "app/widgets/widget_text.h"
#include "list/core/decode_pool.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace {

constexpr size_t ChunkTexts = 64;

// The decoders take every core already; a quarter of them measure faster than the
// pictures decode.
unsigned MeasureThreadCount(size_t texts)
{
    unsigned cores = DefaultDecodeThreads();
    unsigned threads = std::min(4u, std::max(1u, cores / 4));
    return static_cast<unsigned>(std::min<size_t>(threads, (texts + ChunkTexts - 1) / ChunkTexts));
}

} // namespace

IconTextMeasureRun::IconTextMeasureRun(GtkWidget* view)
{
    UseView(view);
}

void IconTextMeasureRun::UseView(GtkWidget* view)
{
    if (!view || View)
        return;
    View = view;
    Setup = std::make_unique<TextFontSetup>(view);
}

void IconTextMeasureRun::Collect(const IconEntries& entries)
{
    if (Collected)
        return;
    Collected = true;
    // folders repeat across many rows, names across the size folders of a theme
    std::unordered_set<std::string_view> seen;
    for (const IconEntry& entry : entries)
        for (const std::string* text : {&entry.FileName, &entry.FolderPath})
            if (seen.insert(*text).second)
                Texts.push_back(text);
}

void IconTextMeasureRun::Start(const IconEntries& entries)
{
    if (!Setup || !Workers.empty())
        return;
    Collect(entries);
    unsigned threads = MeasureThreadCount(Texts.size());
    Results.resize(threads);
    try {
        for (unsigned i = 0; i < threads; ++i)
            Workers.emplace_back(&IconTextMeasureRun::Measure, this, i);
    } catch (const std::system_error&) {
        // fewer workers, or none: the list measures what is missing itself
    }
}

IconTextMeasureRun::~IconTextMeasureRun()
{
    Join();
}

void IconTextMeasureRun::Join()
{
    for (std::thread& worker : Workers)
        worker.join();
    Workers.clear();
}

void IconTextMeasureRun::KeepSizes()
{
    Join();
    if (!Setup)
        return;
    ForgetCellTextSizes(View);
    for (MeasuredTexts& measured : Results)
        KeepCellTextSizes(View, *Setup, measured);
    Results.clear();
}

// Each worker has its own font map and context: Pango objects are never shared between
// threads.
void IconTextMeasureRun::Measure(size_t worker)
{
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    PangoContext* context = NewContextLike(*Setup, fontMap);
    try {
        for (;;) {
            size_t begin = NextChunk.fetch_add(ChunkTexts);
            if (begin >= Texts.size())
                break;
            size_t end = std::min(Texts.size(), begin + ChunkTexts);
            for (size_t i = begin; i < end; ++i) {
                std::string shown = ShownText(*Texts[i]);
                TextSize size = MeasureCellText(context, shown.c_str(), Setup->Alignment);
                Results[worker].emplace_back(std::move(shown), size);
            }
        }
    } catch (const std::bad_alloc&) {
        // what is measured so far is kept; the list measures the rest itself
    }
    g_object_unref(context);
    g_object_unref(fontMap);
}

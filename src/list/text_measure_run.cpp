// The shown names and folders of the icon entries, measured ahead on worker threads while
// the pictures decode, so that the icon list sizes its rows without laying text out.
#include "list/text_measure_run.h"

#include "app/widgets/widget_text.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <unordered_set>

namespace {

constexpr size_t ChunkTexts = 64;

// The decoders take every core already; a quarter of them measure faster than the
// pictures decode.
// The decoders take every core already; a quarter of them measure faster than the
// pictures decode.
unsigned MeasureThreadCount(size_t texts)
{
    return WorkerThreadCount((texts + ChunkTexts - 1) / ChunkTexts, CoreShare::Quarter);
}

// The texts measured late, once the pictures are read: few, and laid out on half the
// cores, since the list waits for them.
constexpr size_t LaterChunkTexts = 4;

unsigned LaterThreadCount(size_t texts)
{
    return WorkerThreadCount((texts + LaterChunkTexts - 1) / LaterChunkTexts, CoreShare::Half);
}

// Each worker has its own font map and context: Pango objects are never shared between
// threads.
struct WorkerContext {
    PangoFontMap* FontMap;
    PangoContext* Context;
    explicit WorkerContext(const TextFontSetup& setup)
        : FontMap(pango_cairo_font_map_new()), Context(NewContextLike(setup, FontMap))
    {
    }
    ~WorkerContext()
    {
        g_object_unref(Context);
        g_object_unref(FontMap);
    }
    WorkerContext(const WorkerContext&) = delete;
    WorkerContext& operator=(const WorkerContext&) = delete;
};

// Takes chunks of the count texts from next until none is left, and measures textAt(i) of
// each, in the form shown, into results.
template <typename TextAt>
void MeasureChunks(const TextFontSetup& setup, std::atomic<size_t>& next, size_t count, size_t chunk,
                   MeasuredTexts& results, TextAt textAt)
{
    WorkerContext own(setup);
    try {
        for (size_t begin = next.fetch_add(chunk); begin < count; begin = next.fetch_add(chunk)) {
            size_t end = std::min(count, begin + chunk);
            for (size_t i = begin; i < end; ++i) {
                std::string shown = textAt(i);
                TextSize size = MeasureCellText(own.Context, shown.c_str(), setup.Alignment);
                results.emplace_back(std::move(shown), size);
            }
        }
    } catch (const std::bad_alloc&) {
        // what is measured so far is kept; the list measures the rest itself
    }
}

} // namespace

// folders repeat across many rows, names across the size folders of a theme
std::vector<const std::string*> DistinctEntryTexts(const IconEntries& entries)
{
    std::vector<const std::string*> texts;
    std::unordered_set<std::string_view> seen;
    for (const IconEntry& entry : entries)
        for (const std::string* text : {&entry.FileName, &entry.FolderPath})
            if (seen.insert(*text).second)
                texts.push_back(text);
    return texts;
}

IconTextMeasureRun::IconTextMeasureRun(GtkWidget* view) : View(view), Setup(std::make_unique<TextFontSetup>(view))
{
}

void IconTextMeasureRun::Start(std::vector<const std::string*> texts)
{
    if (Workers.Count() != 0)
        return;
    Texts = std::move(texts);
    StartMeasuring(MeasureThreadCount(Texts.size()), &IconTextMeasureRun::Measure);
}

// Fewer workers, or none, where the system refuses threads: the list measures what is
// missing itself.
void IconTextMeasureRun::StartMeasuring(unsigned threads, void (IconTextMeasureRun::*measure)(size_t))
{
    size_t before = Workers.Count();
    size_t first = Results.size();
    Results.resize(first + threads);
    NextResults.store(first);
    WorkersMeasuring.fetch_add(static_cast<int>(threads));
    Workers.Start(threads, [this, measure] { (this->*measure)(NextResults.fetch_add(1)); });
    WorkersMeasuring.fetch_sub(static_cast<int>(threads - (Workers.Count() - before)));
}

IconTextMeasureRun::~IconTextMeasureRun()
{
    // sizes nobody keeps: the workers stop after the chunk they measure
    NextChunk.store(SIZE_MAX / 2);
    NextLater.store(SIZE_MAX / 2);
    Join();
}

void IconTextMeasureRun::Join()
{
    Workers.Join();
}

void IconTextMeasureRun::KeepSizes()
{
    while (!KeepSizesInPart(SIZE_MAX)) {
    }
}

bool IconTextMeasureRun::KeepSizesInPart(size_t count)
{
    Join();
    if (!Setup)
        return true;
    if (!SizesForgotten) {
        ForgetCellTextSizes(View);
        SizesForgotten = true;
    }
    for (; count > 0 && KeepingList < Results.size(); ++KeepingList, KeepingAt = 0) {
        MeasuredTexts& measured = Results[KeepingList];
        size_t end = KeepingAt + std::min(count, measured.size() - KeepingAt);
        KeepCellTextSizes(View, *Setup, measured, KeepingAt, end);
        count -= end - KeepingAt;
        KeepingAt = end;
        if (KeepingAt < measured.size())
            return false;
    }
    if (KeepingList < Results.size())
        return false;
    Results.clear();
    return true;
}

bool IconTextMeasureRun::MeasuringDone() const
{
    return WorkersMeasuring.load(std::memory_order_acquire) == 0;
}

void IconTextMeasureRun::Measure(size_t worker)
{
    MeasureChunks(*Setup, NextChunk, Texts.size(), ChunkTexts, Results[worker],
                  [&](size_t i) { return ShownText(*Texts[i]); });
    WorkersMeasuring.fetch_sub(1, std::memory_order_release);
}

void IconTextMeasureRun::MeasureLater(std::vector<std::string> shownTexts)
{
    if (!Setup || shownTexts.empty())
        return;
    // the first texts are long measured by now; their lists stay where they are
    Join();
    LaterTexts = std::move(shownTexts);
    StartMeasuring(LaterThreadCount(LaterTexts.size()), &IconTextMeasureRun::MeasureShown);
}

void IconTextMeasureRun::MeasureShown(size_t worker)
{
    MeasureChunks(*Setup, NextLater, LaterTexts.size(), LaterChunkTexts, Results[worker],
                  [&](size_t i) { return LaterTexts[i]; });
    WorkersMeasuring.fetch_sub(1, std::memory_order_release);
}

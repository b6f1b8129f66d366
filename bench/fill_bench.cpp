// Measures the icon-list fill against find, plain libpng decoding and its memory use.
#include "list/core/decode_pool.h"
#include "list/icon_rows.h"
#include "scan/core/walker.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// The refills' total time is divided by this for the mean, and memory that each refill failed to
// give back would add up this many times in the RSS read after them.
constexpr int Refills = 50;
// Each timing is the best of this many runs, since other work on the machine only adds.
constexpr int Runs = 3;

double Now()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Single quotes keep the shell from expanding anything in the path. A quote inside it closes the
// string, adds an escaped quote and opens the string again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

double TimeFind(const std::string& folder)
{
    double start = Now();
    FILE* pipe = popen(("find " + ShellQuoted(folder) + " -name '*.png'").c_str(), "r");
    if (!pipe)
        return 0;
    char buffer[65536];
    // The output is read to its end and dropped, since find would block on a full pipe; pclose
    // then waits for it to exit, so the time covers the whole run.
    while (fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    pclose(pipe);
    return Now() - start;
}

void Walk(const std::string& folder, IconEntries& entries)
{
    entries.clear();
    ScanIconFiles(folder, WalkOptions(), entries);
}

double TimeWalk(const std::string& folder, IconEntries& entries)
{
    double start = Now();
    Walk(folder, entries);
    return Now() - start;
}

// Counts whole rows by their stride, padding included, and skips entries that hold no pixels.
size_t PixelBytes(const std::vector<DecodedEntry>& results)
{
    size_t bytes = 0;
    for (const DecodedEntry& result : results)
        if (result.Image.Pixels)
            bytes += static_cast<size_t>(result.Image.RowStride) * static_cast<size_t>(result.Image.Height);
    return bytes;
}

// The clock stops before the pixels are counted and released, so only the decoding is timed. Both
// counts are set afresh on each call, so after several runs they describe the last one.
double TimeDecode(const IconEntries& entries, unsigned threads, size_t& pixelBytes, size_t& pictures)
{
    std::vector<DecodedEntry> results;
    double start = Now();
    DecodeAllEntries(entries, false, threads, results);
    double elapsed = Now() - start;
    pixelBytes = PixelBytes(results);
    pictures = 0;
    for (const DecodedEntry& result : results)
        pictures += result.Image.Pixels != nullptr;
    ReleaseDecodedEntries(results);
    // Hands freed heap pages back to the kernel; otherwise they could stay resident and raise the
    // RSS that main reads before the fill.
    malloc_trim(0);
    return elapsed;
}

// Appends to whatever the store holds, so the caller must release the rows of an earlier fill
// first.
double TimeFill(const std::string& folder, IconEntries& entries, GtkListStore* store)
{
    double start = Now();
    Walk(folder, entries);
    AppendIconRows(store, entries, true);
    return Now() - start;
}

// A field of /proc/self/status in bytes.
size_t StatusBytes(const char* field)
{
    // The colon check rejects longer names that merely begin with field. stoul skips the blanks
    // and stops at the unit, so "VmRSS:  2048 kB" gives 2048 * 1024 = 2097152. A field that is not
    // found gives 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t fieldLength = strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, fieldLength, field) == 0 && line[fieldLength] == ':')
            return std::stoul(line.substr(fieldLength + 1)) * 1024;
    return 0;
}

// Writing 5 to clear_refs resets VmHWM, so the peak is the fill's own.
bool ResetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers the digit, so only the flush makes the kernel accept or refuse it, and
    // the state returned next depends on that.
    clear.flush();
    return static_cast<bool>(clear);
}

double MiB(size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace

template <typename Timed>
double Best(Timed timed)
{
    double best = timed();
    for (int i = 1; i < Runs; ++i) {
        double next = timed();
        if (next < best)
            best = next;
    }
    return best;
}

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "/usr/share/icons/oxygen/base";
    printf("cores: %u\nfolder: %s\n", DefaultDecodeThreads(), folder.c_str());

    IconEntries entries;
    size_t pixelBytes = 0, pictures = 0;
    // An untimed pass of each, so that the timed runs find folders and files in the kernel's
    // caches; the walk also supplies the entries to decode.
    TimeFind(folder);
    Walk(folder, entries);
    TimeDecode(entries, 0, pixelBytes, pictures);

    double find = Best([&] { return TimeFind(folder); });
    double walk = Best([&] { return TimeWalk(folder, entries); });
    double serial = Best([&] { return TimeDecode(entries, 1, pixelBytes, pictures); });
    double parallel = Best([&] { return TimeDecode(entries, 0, pixelBytes, pictures); });

    GtkListStore* store = NewIconStore();
    // Must come after the decode timings, whose pixels would otherwise count in the peak, and
    // before the first fill.
    bool peakReset = ResetPeakRss();
    size_t baseRss = StatusBytes("VmRSS");
    double fill = TimeFill(folder, entries, store);
    // Read before the further fills, which could raise the mark.
    size_t peak = StatusBytes("VmHWM");
    size_t afterOne = StatusBytes("VmRSS");
    for (int i = 1; i < Runs; ++i) {
        // Emptying the store stays outside the fill's time, whereas the refills below include it.
        ReleaseIconRows(store);
        double next = TimeFill(folder, entries, store);
        fill = next < fill ? next : fill;
    }
    double refillTime = 0;
    for (int i = 0; i < Refills; ++i) {
        // Subtracting the start and adding the end sums the intervals: from 10.0 to 10.2 adds 0.2
        // s.
        refillTime -= Now();
        ReleaseIconRows(store);
        AppendIconRows(store, entries, true);
        refillTime += Now();
    }
    size_t afterRefills = StatusBytes("VmRSS");
    // The mark was last reset before the first fill, so this peak spans every fill and refill.
    size_t peakAfterRefills = StatusBytes("VmHWM");
    int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr);
    ReleaseIconRows(store);
    size_t afterRelease = StatusBytes("VmRSS");
    g_object_unref(store);

    printf("files: %zu, pictures: %zu, rows: %d (timings: best of %d)\n", entries.size(), pictures,
           rows, Runs);
    printf("find:             %8.1f ms\n", find * 1e3);
    printf("walk:             %8.1f ms\n", walk * 1e3);
    printf("serial decode:    %8.1f ms (1 thread, libpng alone)\n", serial * 1e3);
    printf("parallel decode:  %8.1f ms (%u threads, libpng alone)\n", parallel * 1e3,
           DefaultDecodeThreads());
    printf("fill:             %8.1f ms (walk + rows + pixbufs)\n", fill * 1e3);
    printf("refill (mean):    %8.1f ms (clear + rows + pixbufs, no walk)\n",
           refillTime / Refills * 1e3);
    printf("decoded pixels:   %8.1f MiB\n", MiB(pixelBytes));
    printf("RSS before fill:  %8.1f MiB\n", MiB(baseRss));
    printf("peak RSS:         %8.1f MiB%s\n", MiB(peak), peakReset ? " (first fill)" : " (whole run)");
    printf("RSS after 1 fill: %8.1f MiB\n", MiB(afterOne));
    printf("RSS after %d refills: %.1f MiB (peak %.1f MiB)\n", Refills, MiB(afterRefills),
           MiB(peakAfterRefills));
    printf("RSS after release:%8.1f MiB\n", MiB(afterRelease));
    printf("walk/find:               %.2f (target <= 1.5)\n", walk / find);
    printf("fill/parallel decode:    %.2f (target <= 1.5)\n", fill / parallel);
    printf("fill/serial decode:      %.3f (target <= 0.2)\n", fill / serial);
    // The ratio is for reading only; the target is the size at the end of the line. With 100 MiB
    // of pixels the peak may reach 100 * 1.25 + 40 = 165 MiB.
    printf("peak/decoded pixels:     %.3f (target: peak <= 1.25 x pixels + 40 MiB = %.1f MiB)\n",
           static_cast<double>(peak) / static_cast<double>(pixelBytes), MiB(pixelBytes) * 1.25 + 40);
    printf("refills RSS/one fill:    %.3f\n",
           static_cast<double>(afterRefills) / static_cast<double>(afterOne));
    return 0;
}

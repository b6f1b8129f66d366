// Measures how long the sizes window takes to open on an installed theme, the first time
// (the index of the size folders' names built) and later (the index kept), against a rescan
// of one size folder in the same run: what a user paid per size before the window existed.
// Run it under tests/run-with-x.sh; the files are read once before, so the disk's cache is
// warm for both.
#include "app/core/app_state.h"
#include "app/main_window.h"
#include "list/fill.h"
#include "list/sizes_window.h"
#include "scan/core/size_folders.h"
#include "scan/core/size_index.h"
#include "scan/core/work_pool.h"
#include "../tests/gui_driver.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace {

constexpr int Runs = 5;

double Now()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The window opened on a row and drawn with its columns, as the dispatcher opens it (its
// index built on a worker meanwhile, when it was dropped); answered, when given, the time
// until the window is first drawn; audited, the time until the audit's findings are shown too.
double OpenOn(int row, bool dropIndex, double* audited = nullptr, double* answered = nullptr)
{
    if (dropIndex)
        App.SizeNames = SizeIndex();
    double start = Now();
    ShowSizesWindow(row);
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
    if (answered)
        *answered = Now() - start;
    PumpUntil([] { return !SizesIndexPending(); }, 30000);
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
    double shown = Now() - start;
    PumpUntil([] { return !SizesFindingsPending(); }, 30000);
    if (audited)
        *audited = Now() - start;
    return shown;
}

double RescanOnce()
{
    double start = Now();
    RescanIconList(WithoutTrailingSlashes(App.SizeFolder));
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
    return Now() - start;
}

void MeasureTheme(const char* name, const std::string& base)
{
    if (!OpenAppFilled(base)) {
        printf("%s: the window did not fill on %s\n", name, base.c_str());
        return;
    }
    int rows = IconRowCount();
    // every size folder's files read once, so that the first opening finds them cached
    OpenOn(rows / 2, true);
    CloseSizesWindow();
    std::vector<double> first;
    std::vector<double> later;
    std::vector<double> rescans;
    std::vector<double> audits;
    std::vector<double> answers;
    for (int run = 0; run < Runs; ++run) {
        double answered = 0;
        first.push_back(OpenOn((rows / 3 + run * 7) % rows, true, nullptr, &answered));
        answers.push_back(answered);
        CloseSizesWindow();
        double audited = 0;
        later.push_back(OpenOn((rows / 2 + run * 11) % rows, false, &audited));
        audits.push_back(audited);
        CloseSizesWindow();
        rescans.push_back(RescanOnce());
    }
    double rescan = Median(rescans);
    printf("%-7s %zu size folders, %d rows in %s: first %.1f ms (%.2f x a rescan; the window drawn after %.1f ms), "
           "later %.1f ms (%.2f x), findings shown after %.1f ms (%.2f x); rescan of one size folder %.1f ms\n",
           name, App.SizeNames.Sizes.size(), rows, App.SizeFolder.c_str(), Median(first) * 1000,
           Median(first) / rescan, Median(answers) * 1000, Median(later) * 1000, Median(later) / rescan, Median(audits) * 1000,
           Median(audits) / rescan, rescan * 1000);
    CloseApp();
}

} // namespace

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "");
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "sizes_window_bench: no display; run it under tests/run-with-x.sh\n");
        return 1;
    }
    printf("sizes window opening, median of %d, %u usable cores\n", Runs, UsableCores());
    MeasureTheme("Oxygen", "/usr/share/icons/oxygen/base/");
    MeasureTheme("Moka", "/usr/share/icons/Moka/");
    return 0;
}

// The program as it starts, with a probe that tells when its window is first idle after the
// start-up fill, and optionally pages through the list with Page Down, timing each page.
// Run by idle_bench under an X server; prints its findings and nothing else.
//
//   idle_probe [--reference] [--page] [--rescan SIZE] [--popup] [--wait SECONDS]
//              [--remove FOLDER --remove-after MS] [--enter] BASE_FOLDER
//
// --rescan: once idle after the start-up, SIZE is picked in the size drop-down as the user
// picks it, and the time from the pick until idle again is printed (rescan_ns).
//
// --popup: once idle, the size drop-down's popup opened, and the time until it is shown
// (popup_shown_ns) and until idle (popup_ns) printed; then the last item picked, from the
// pick until idle again (pick_ns). Beside each, and beside the start-up (start_late_ms), the
// most a timer of the window's loop came late: the longest a frame was kept waiting.
//
// --wait: how long the fill may take until idle (60 s); under callgrind, which runs one
// thread at a time, the start-up of a large tree takes minutes.
//
// --remove: FOLDER is removed (rm -rf, a process of its own) MS milliseconds after the
// probe starts; printed are the times from the start to the removal's start and end and to
// idle, and the most a timer of the window's loop came late from the loop's start on: the
// longest the GUI thread was kept from its loop (removal_* and late_ms).
//
// --enter: once idle, Enter on the first row, queued as the list queues it; printed are the
// times until the sizes window is shown (enter_shown_ns) and until it shows its columns
// (enter_columns_ns), and the most a timer of the window's loop came late meanwhile
// (enter_late_ms), the GUI thread's processor time meanwhile (enter_gui_ms) and what the
// resident size grew by (enter_rss_kib: the index of names). In the start-up's line peak_kib is the process's peak resident size at
// idle, idle_after_ms the time from the probe's start.
//
// Idle means: the start-up fill is done, GTK has no event, redraw or row sizing left to do
// (a lowest-priority idle runs only when every higher source is quiet, and the tree view
// sizes its rows in an idle of higher priority), the X server has done the drawing, no
// picture of a row on screen is still pending, and the rows' findings are found.
#include "app/core/app_state.h"
#include "app/dispatch.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "list/icon_rows.h"
#include "list/sizes_window.h"
// an older build's probe is built from this same source
#if __has_include("list/fill_findings.h")
#include "list/fill_findings.h"
#else
#include "list/prepared_fill.h"
#endif
#include "../tests/proc_status.h"
#include "../tests/reference_look.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

long long ClockNs(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long MonotonicNs()
{
    return ClockNs(CLOCK_MONOTONIC);
}

bool IdleSeen = false;

// A timer that records by how much it comes late.
struct LatenessTimer {
    static constexpr long long PeriodNs = 10000000;
    long long Due = MonotonicNs() + PeriodNs;
    long long WorstNs = 0;
    guint Source = g_timeout_add(PeriodNs / 1000000, OnTick, this);

    static gboolean OnTick(gpointer self)
    {
        auto* timer = static_cast<LatenessTimer*>(self);
        long long now = MonotonicNs();
        timer->WorstNs = std::max(timer->WorstNs, now - timer->Due);
        timer->Due = now + PeriodNs;
        return TRUE;
    }
};

// The removal of a folder by a process of its own, afterMs after it is started.
struct Removal {
    pid_t Child = -1;
    long long StartNs = 0, EndNs = 0;

    void Start(const std::string& folder, int afterMs)
    {
        StartNs = MonotonicNs() + static_cast<long long>(afterMs) * 1000000LL;
        Child = fork();
        if (Child == 0) {
            usleep(static_cast<useconds_t>(afterMs) * 1000);
            execlp("rm", "rm", "-rf", folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (Child > 0)
            g_child_watch_add(Child, OnEnded, this);
    }
    static void OnEnded(GPid, gint, gpointer self)
    {
        static_cast<Removal*>(self)->EndNs = MonotonicNs();
    }
};

gboolean OnLowestIdle(gpointer)
{
    IdleSeen = true;
    return FALSE;
}

gboolean KeepWaking(gpointer)
{
    return TRUE;
}

bool FillDone()
{
    return std::string(gtk_label_get_text(GTK_LABEL(Ui.StatusLine))).rfind("Icons: ", 0) == 0 &&
           !WindowTimerRunning(StartupFillTimer) && !WindowTimerRunning(RescanTimer);
}

// The program's own loop until a lowest-priority idle has run after the fill with nothing
// left queued; false after timeoutMs.
bool RunUntilIdle(int timeoutMs)
{
    guint waker = g_timeout_add(50, KeepWaking, nullptr);
    long long deadline = MonotonicNs() + static_cast<long long>(timeoutMs) * 1000000LL;
    bool idle = false;
    while (!idle && MonotonicNs() < deadline) {
        // the findings' arrival wakes the loop
        if (!FillDone() || !EventQueue.empty() || FindingsPending()) {
            RunOneEvent();
            continue;
        }
        IdleSeen = false;
        g_idle_add_full(G_PRIORITY_LOW, OnLowestIdle, nullptr, nullptr);
        while (!IdleSeen)
            RunOneEvent();
        if (!EventQueue.empty())
            continue;
        // the drawing requests are done once the server has answered
        gdk_display_sync(gdk_display_get_default());
        idle = !gtk_events_pending() && !IconPicturesPending() && !FindingsPending();
    }
    g_source_remove(waker);
    return idle;
}

double VerticalExtent()
{
    GtkAdjustment* adjustment = gtk_tree_view_get_vadjustment(GTK_TREE_VIEW(Ui.IconList));
    return adjustment ? gtk_adjustment_get_upper(adjustment) : 0;
}

int CursorRow()
{
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(Ui.IconList), &path, nullptr);
    int row = path ? gtk_tree_path_get_indices(path)[0] : -1;
    if (path)
        gtk_tree_path_free(path);
    return row;
}

// Page Down through the X server to the focused list until the cursor is on the last row.
void PageThroughList()
{
    gtk_window_present(GTK_WINDOW(Ui.MainWindow));
    gtk_widget_grab_focus(Ui.IconList);
    GtkTreePath* top = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(Ui.IconList), top, nullptr, FALSE);
    gtk_tree_path_free(top);
    RunUntilIdle(10000);
    int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(Ui.IconStore), nullptr);
    std::vector<double> pageMs;
    int row = CursorRow();
    while (row < rows - 1) {
        long long start = MonotonicNs();
        gdk_test_simulate_key(Ui.IconList->window, -1, -1, GDK_Page_Down, GdkModifierType(0), GDK_KEY_PRESS);
        gdk_test_simulate_key(Ui.IconList->window, -1, -1, GDK_Page_Down, GdkModifierType(0), GDK_KEY_RELEASE);
        if (!RunUntilIdle(10000))
            break;
        pageMs.push_back(static_cast<double>(MonotonicNs() - start) / 1e6);
        int next = CursorRow();
        if (next <= row)
            break;
        row = next;
    }
    std::vector<double> sorted = pageMs;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    double worst = sorted.empty() ? 0 : sorted.back();
    printf("pages %zu last_row %d of %d median_ms %.2f worst_ms %.2f\n", pageMs.size(), row, rows,
           median, worst);
}

// The pick of size in the drop-down, as a user's, until idle; -1 when it is not there or
// no idle comes.
long long RescanUntilIdle(const std::string& size, int timeoutMs)
{
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(Ui.SizeCombo));
    int count = gtk_tree_model_iter_n_children(model, nullptr);
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i) {
        GtkTreeIter iter;
        gchar* text = nullptr;
        gtk_tree_model_iter_nth_child(model, &iter, nullptr, i);
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        if (text && size == text)
            index = i;
        g_free(text);
    }
    if (index < 0)
        return -1;
    long long start = MonotonicNs();
    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), index);
    if (!RunUntilIdle(timeoutMs))
        return -1;
    return MonotonicNs() - start;
}

bool PopupShown()
{
    gboolean shown = FALSE;
    g_object_get(Ui.SizeCombo, "popup-shown", &shown, nullptr);
    return shown;
}

// The worst lateness so far in milliseconds, and a new start.
double TakeWorstMs(LatenessTimer& lateness)
{
    double worst = static_cast<double>(lateness.WorstNs) / 1e6;
    lateness.WorstNs = 0;
    return worst;
}

// The drop-down's popup opened until shown and idle, then the last item picked until idle.
void PopUpAndPick(int timeoutMs, LatenessTimer& lateness, double startLate)
{
    GtkComboBox* combo = GTK_COMBO_BOX(Ui.SizeCombo);
    int count = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), nullptr);
    gtk_window_present(GTK_WINDOW(Ui.MainWindow));
    RunUntilIdle(timeoutMs);
    TakeWorstMs(lateness);
    long long start = MonotonicNs();
    gtk_combo_box_popup(combo);
    // the list is up once the call returns; GTK sizes its rows in idle slices afterwards
    long long shownNs = PopupShown() ? MonotonicNs() - start : -1;
    bool idle = RunUntilIdle(timeoutMs) && PopupShown();
    long long popupNs = idle ? MonotonicNs() - start : -1;
    double popupLate = TakeWorstMs(lateness);
    gtk_combo_box_popdown(combo);
    RunUntilIdle(timeoutMs);
    TakeWorstMs(lateness);
    start = MonotonicNs();
    gtk_combo_box_set_active(combo, count - 1);
    long long pickNs = RunUntilIdle(timeoutMs) ? MonotonicNs() - start : -1;
    printf("items %d start_late_ms %.1f popup_shown_ns %lld popup_ns %lld popup_late_ms %.1f pick_ns %lld "
           "pick_late_ms %.1f\n",
           count, startLate, shownNs, popupNs, popupLate, pickNs, TakeWorstMs(lateness));
}

bool SizesColumnsShown()
{
#if __has_include("list/core/size_index_work.h")
    if (SizesIndexPending())
        return false;
#endif
    return SizesUi.Window && gtk_widget_get_mapped(SizesUi.Window) && !SizesUi.Columns.empty();
}

// Enter on the first row as the list queues it, until the sizes window is shown and until
// it shows its columns.
void EnterOnFirstRow(int timeoutMs)
{
    RunUntilIdle(timeoutMs);
    LatenessTimer lateness;
    long rssBefore = StatusKilobytes("VmRSS:");
    long long start = MonotonicNs();
    long long guiStart = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    QueueEvent(EventKind::WidgetEvent, IconListId, MainWindowId, WidgetEventType::Activate, 1);
    long long deadline = start + static_cast<long long>(timeoutMs) * 1000000LL;
    long long shownNs = -1;
    while (MonotonicNs() < deadline && !SizesColumnsShown()) {
        if (shownNs < 0 && SizesUi.Window && gtk_widget_get_mapped(SizesUi.Window))
            shownNs = MonotonicNs() - start;
        RunOneEvent();
    }
    long long columnsNs = SizesColumnsShown() ? MonotonicNs() - start : -1;
    if (shownNs < 0)
        shownNs = columnsNs;
    long long guiNs = ClockNs(CLOCK_THREAD_CPUTIME_ID) - guiStart;
    // a timer kept waiting by the last work tells so once it runs
    for (long long until = MonotonicNs() + 50000000LL; MonotonicNs() < until;)
        RunOneEvent();
    printf("enter_shown_ns %lld enter_columns_ns %lld enter_late_ms %.1f enter_gui_ms %.1f enter_rss_kib %ld\n",
           shownNs, columnsNs, static_cast<double>(lateness.WorstNs) / 1e6, static_cast<double>(guiNs) / 1e6,
           StatusKilobytes("VmRSS:") - rssBefore);
}

} // namespace

int main(int argc, char** argv)
{
    bool reference = false;
    bool page = false;
    bool popup = false;
    bool enter = false;
    std::string rescan;
    int waitSeconds = 60;
    std::string base, removed;
    int removeAfterMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--reference") == 0)
            reference = true;
        else if (strcmp(argv[i], "--page") == 0)
            page = true;
        else if (strcmp(argv[i], "--popup") == 0)
            popup = true;
        else if (strcmp(argv[i], "--enter") == 0)
            enter = true;
        else if (strcmp(argv[i], "--rescan") == 0 && i + 1 < argc)
            rescan = argv[++i];
        else if (strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            waitSeconds = atoi(argv[++i]);
        else if (strcmp(argv[i], "--remove") == 0 && i + 1 < argc)
            removed = argv[++i];
        else if (strcmp(argv[i], "--remove-after") == 0 && i + 1 < argc)
            removeAfterMs = atoi(argv[++i]);
        else
            base = argv[i];
    }
    long long startNs = MonotonicNs();
    Removal removal;
    if (!removed.empty())
        removal.Start(removed, removeAfterMs);
    ClearAppState();
    setlocale(LC_ALL, "");
    int gtkArgc = 1;
    if (base.empty() || !gtk_init_check(&gtkArgc, &argv))
        return 1;
    OpenOnBaseFolder(base);
    if (reference)
        UseReferenceLook();
    // from here, with the window built and the timer running, the GUI thread's time is the
    // fill's
    long long guiStart = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    std::unique_ptr<LatenessTimer> lateness;
    if (!removed.empty() || popup)
        lateness = std::make_unique<LatenessTimer>();
    if (!RunUntilIdle(waitSeconds * 1000)) {
        printf("no idle\n");
        return 1;
    }
    long long idleNs = MonotonicNs();
    double startLate = lateness ? static_cast<double>(lateness->WorstNs) / 1e6 : 0;
    if (!removed.empty()) {
        // the removal's end, when it comes after the idle, is waited for; the loop runs
        while (removal.EndNs == 0)
            RunOneEvent();
        printf("removal_start_ms %.0f removal_end_ms %.0f idle_ms %.0f late_ms %.0f\n",
               (removal.StartNs - startNs) / 1e6, (removal.EndNs - startNs) / 1e6, (idleNs - startNs) / 1e6,
               lateness->WorstNs / 1e6);
    }
    long long guiNs = ClockNs(CLOCK_THREAD_CPUTIME_ID) - guiStart;
    long long cpuNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
    double idleCoresMs = IdleMillisecondsOfOwnCores();
    int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(Ui.IconStore), nullptr);
    // once every row is sized, the list's height stays as it is
    double extent = VerticalExtent();
    long long settle = MonotonicNs() + 300 * 1000000LL;
    while (MonotonicNs() < settle) {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        g_usleep(5000);
    }
    bool stable = RunUntilIdle(10000) && VerticalExtent() == extent;
    printf("idle_ns %lld rows %d height %.0f stable %s gui_ns %lld cpu_ns %lld idle_cores_ms %.0f peak_kib %ld "
           "idle_after_ms %.0f\n",
           idleNs, rows, extent, stable ? "yes" : "no", guiNs, cpuNs, idleCoresMs, StatusKilobytes("VmHWM:"),
           (idleNs - startNs) / 1e6);
    if (page)
        PageThroughList();
    if (popup)
        PopUpAndPick(waitSeconds * 1000, *lateness, startLate);
    if (!rescan.empty())
        printf("rescan_ns %lld\n", RescanUntilIdle(rescan, waitSeconds * 1000));
    if (enter)
        EnterOnFirstRow(waitSeconds * 1000);
    fflush(stdout);
    ReleaseResources();
    return 0;
}

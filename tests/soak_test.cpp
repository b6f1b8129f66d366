// Long use of the real window: many rescans in a row, and a burst of user input that
// arrives while a rescan blocks the loop.
#include "app/core/app_state.h"
#include "app/dispatch.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/widgets/widget_ops.h"
#include "gui_fixture.h"
#include "list/fill_findings.h"
#include "sanitizer_build.h"
#include "temp_tree.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

#if GLIMMER_ASAN || GLIMMER_TSAN
// from the sanitizer's allocator interface, whose header not every compiler ships
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int FileCount = 2000;
constexpr int LinkCount = 10;
constexpr int RescanCount = 50;
constexpr int BurstPairs = 100;   // one typed letter and one toggle click each
// Every prefix of the typed text is part of one file name, so each search finds a row.
const std::string TypedText = [] {
    std::string text;
    for (int i = 0; i < BurstPairs; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}();

// The bytes the program holds on the heap; 0 without the sanitizer's allocator.
size_t HeapInUse()
{
#if GLIMMER_ASAN || GLIMMER_TSAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

bool SameEvent(const AppEvent& a, const AppEvent& b)
{
    return a.Kind == b.Kind && a.Source == b.Source && a.Window == b.Window && a.Type == b.Type && a.Data == b.Data;
}

bool IsUserEvent(const AppEvent& event)
{
    return event.Kind == EventKind::WidgetEvent;
}

std::vector<AppEvent> UserEvents(const std::vector<AppEvent>& events)
{
    std::vector<AppEvent> users;
    for (const AppEvent& event : events)
        if (IsUserEvent(event))
            users.push_back(event);
    return users;
}

int CountOf(const std::vector<AppEvent>& events, intptr_t source, WidgetEventType type)
{
    int count = 0;
    for (const AppEvent& event : events)
        count += event.Source == source && event.Type == type;
    return count;
}

bool RescanTickQueued()
{
    for (const AppEvent& event : EventQueue)
        if (event.Kind == EventKind::TimerTick && event.Source == RescanTimer)
            return true;
    return false;
}

// A user's click on the toggle, dispatched through to the end of its rescan.
bool ClickToggleAndRescan()
{
    ClickWidget(Ui.LinkToggle, 14, 14);
    return PumpUntil([] { return StatusText() == "Wait - update iconfiles ..."; }, 10000) && WaitForIconCount();
}

// Where the dispatcher's actions leave a trace (the status line, the selection), the depth
// of the dispatcher at that moment: a re-entered dispatcher would show 2.
std::set<int> DepthsSeen;

void OnStatusLineNotify(GObject*, GParamSpec*, gpointer)
{
    DepthsSeen.insert(DispatchDepth);
}

void OnSelectionTrace(GtkTreeSelection*, gpointer)
{
    DepthsSeen.insert(DispatchDepth);
}

struct SoakTest : ::testing::Test {
    TempTree Tree;
    void SetUp() override
    {
        std::string tiny = MakePng(1, 1);
        char name[48];
        for (int set = 0; set < 20; ++set) {
            snprintf(name, sizeof name, "32x32/set%02d", set);
            Tree.Folder(name);
        }
        for (int i = 0; i < FileCount; ++i) {
            snprintf(name, sizeof name, "32x32/set%02d/icon%04d.png", i % 20, i);
            std::ofstream(Tree.Root + name, std::ios::binary) << tiny;
        }
        Tree.File("32x32/target/soak-" + TypedText + ".png", MakePng(16, 16));
        for (int i = 0; i < LinkCount; ++i)
            Tree.Link("32x32/links/link" + std::to_string(i) + ".png", "../set00/icon0000.png");
        OpenAppOn(Tree.Root);
        ASSERT_TRUE(WaitForIconCount());
        ASSERT_EQ(IconRowCount(), FileCount + 1 + LinkCount);
    }
    void TearDown() override { CloseApp(); }
};

} // namespace

TEST_F(SoakTest, FiftyRescansKeepTheResidentMemoryFlat)
{
    long first = 0;
    size_t firstHeap = 0;
    for (int i = 0; i < RescanCount; ++i) {
        ASSERT_TRUE(ClickToggleAndRescan()) << "rescan " << i;
        bool linksShown = i % 2 == 1;   // the toggle starts pressed
        ASSERT_EQ(IconRowCount(), FileCount + 1 + (linksShown ? LinkCount : 0)) << "rescan " << i;
        if (i == 0 || i == RescanCount - 1) {
            PumpFor(300);   // the list view measures its new rows while idle
            // the findings are looked for beside the list, with memory of their own until
            // they are taken; what is measured is what stays
            ASSERT_TRUE(PumpUntil([] { return !FindingsPending(); }, 30000)) << "rescan " << i;
        }
        if (i == 0) {
            first = StatusKilobytes("VmRSS:");
            firstHeap = HeapInUse();
        }
    }
    long last = StatusKilobytes("VmRSS:");
    printf("[figure] soak: VmRSS after the first rescan %ld KiB, after rescan %d %ld KiB (%+ld KiB)\n", first,
           RescanCount, last, last - first);
    RecordProperty("VmRSS_first_kB", std::to_string(first));
    RecordProperty("VmRSS_last_kB", std::to_string(last));
#if GLIMMER_ASAN || GLIMMER_TSAN
    // freed blocks wait in the sanitizer's quarantine (or, under ThreadSanitizer, in its
    // threads' caches) and its pages stay resident, so the
    // sanitizer's count of live bytes stands in for the resident size
    long grown = (static_cast<long>(HeapInUse()) - static_cast<long>(firstHeap)) / 1024;
    printf("[figure] soak: live heap grew by %ld KiB\n", grown);
#else
    long grown = last - first;
    (void)firstHeap;
#endif
    EXPECT_LT(grown, 4 * 1024) << "rescans must give back what the rescan before them took";
}

TEST_F(SoakTest, ABurstOfInputDuringALongRescanIsHandledAfterItInOrder)
{
    SetEntryTextMuted(Ui.SearchEntry, "");
    // the user's click starts the rescan timer; its first tick waits in the queue
    ClickWidget(Ui.LinkToggle, 14, 14);
    ASSERT_TRUE(PumpUntil([] { return WindowTimerRunning(RescanTimer); }, 10000));
    gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!RescanTickQueued() && g_get_monotonic_time() < deadline)
        ProcessGtk(10);
    ASSERT_TRUE(RescanTickQueued());

    // 200 inputs, queued by GTK's handlers but not yet dispatched
    for (int i = 0; i < BurstPairs; ++i) {
        TypeText(Ui.SearchEntry, TypedText.substr(static_cast<size_t>(i), 1));
        ClickWidget(Ui.LinkToggle, 14, 14);
    }
    ProcessGtk(200);
    std::vector<AppEvent> queued(EventQueue.begin(), EventQueue.end());
    std::vector<AppEvent> users = UserEvents(queued);
    ASSERT_EQ(CountOf(users, SearchEntryId, WidgetEventType::Change), BurstPairs);
    ASSERT_EQ(CountOf(users, LinkToggleId, WidgetEventType::Click), BurstPairs);
    EXPECT_EQ(EntryText(Ui.SearchEntry), TypedText);

    DepthsSeen.clear();
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList));
    gulong statusTrace = g_signal_connect(Ui.StatusLine, "notify::label", G_CALLBACK(OnStatusLineNotify), nullptr);
    gulong selectionTrace = g_signal_connect(selection, "changed", G_CALLBACK(OnSelectionTrace), nullptr);
    std::vector<AppEvent> dispatched;
    int rescansBeforeFirstUserEvent = 0;
    CurrentAppEvent = AppEvent();
    bool settled = PumpUntil(
        [&] {
            EXPECT_EQ(DispatchDepth, 0);
            const AppEvent& event = CurrentAppEvent;
            if (event.Kind != EventKind::None)
                dispatched.push_back(event);
            if (event.Kind == EventKind::TimerTick && event.Source == RescanTimer && UserEvents(dispatched).empty())
                ++rescansBeforeFirstUserEvent;
            return !dispatched.empty() && StatusText().rfind("Icons: ", 0) == 0 && !WindowTimerRunning(RescanTimer) &&
                   EventQueue.empty();
        },
        120000);
    g_signal_handler_disconnect(Ui.StatusLine, statusTrace);
    g_signal_handler_disconnect(selection, selectionTrace);
    ASSERT_TRUE(settled) << "the burst was not worked off";

    EXPECT_EQ(rescansBeforeFirstUserEvent, 1) << "the rescan ran first; the input waited for it";
    std::vector<AppEvent> handled = UserEvents(dispatched);
    ASSERT_GE(handled.size(), users.size());
    for (size_t i = 0; i < users.size(); ++i)
        ASSERT_TRUE(SameEvent(handled[i], users[i])) << "user event " << i << " lost or out of order";
    EXPECT_EQ(DepthsSeen, std::set<int>{1}) << "every action ran inside exactly one dispatch";

    // 101 clicks leave the toggle released; the last rescan lists no links, and the
    // search went on to the end of the typed text
    EXPECT_FALSE(LinksWanted());
    EXPECT_EQ(IconRowCount(), FileCount + 1);
    EXPECT_EQ(EntryText(Ui.SearchEntry), TypedText);
}

// Searching the icon list in a real X server: typing, refusing a letter, find next.
#include "app/core/event_queue.h"
#include "app/main_window.h"
#include "app/widgets/widget_ops.h"
#include "list/icon_selection.h"
#include "gui_fixture.h"
#include "list/icon_store.h"
#include "temp_tree.h"

#include <algorithm>
#include <atomic>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>
// after gtest: X11 defines None and Bool as macros
#include <X11/Xlib.h>

namespace {

// What happened to the window and the selection, in order. The window's moves come from
// a second X connection on its own thread, since the shake blocks the GUI thread.
struct ShakeLog {
    std::mutex Lock;
    std::vector<std::string> Entries;

    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Entries.empty() || Entries.back() != entry)
            Entries.push_back(entry);
    }
    std::vector<std::string> Taken()
    {
        std::lock_guard<std::mutex> hold(Lock);
        return Entries;
    }
    // The window's positions alone, in order.
    std::vector<std::string> Moves()
    {
        std::vector<std::string> moves;
        for (const std::string& e : Taken())
            if (e[0] == 'x' && (moves.empty() || moves.back() != e))
                moves.push_back(e);
        return moves;
    }
};

int RootX(Display* display, Window window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return x;
}

// Logs the main window's horizontal offset from where it stood at the start, as "x+10".
struct PositionWatch {
    ShakeLog& Log;
    Display* Connection = nullptr;
    std::atomic<bool> Stop{false};
    std::thread Watcher;

    PositionWatch(ShakeLog& log, Window window) : Log(log), Connection(XOpenDisplay(nullptr))
    {
        if (!Connection)
            return;
        int start = RootX(Connection, window);
        Log.Add("x+0");
        Watcher = std::thread([this, window, start] {
            while (!Stop) {
                int offset = RootX(Connection, window) - start;
                Log.Add(std::string("x") + (offset >= 0 ? "+" : "") + std::to_string(offset));
                g_usleep(1000);
            }
        });
    }
    ~PositionWatch()
    {
        Stop = true;
        if (Watcher.joinable())
            Watcher.join();
        if (Connection)
            XCloseDisplay(Connection);
    }
};

void OnSelectionChanged(GtkTreeSelection*, gpointer log)
{
    static_cast<ShakeLog*>(log)->Add("row " + std::to_string(SelectedIconRow()));
}

// Watches the window and the selection for as long as it lives.
struct ShakeRecorder {
    ShakeLog Log;
    gulong Handler = 0;
    PositionWatch Position;

    ShakeRecorder() : Position(Log, WindowXid(Ui.MainWindow))
    {
        EXPECT_NE(Position.Connection, nullptr);
        Handler = g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList)), "changed",
                                   G_CALLBACK(OnSelectionChanged), &Log);
    }
    ~ShakeRecorder() { g_signal_handler_disconnect(gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList)), Handler); }
    // after a shake the window stands where it started
    bool Shaken(int times)
    {
        std::vector<std::string> moves = Log.Moves();
        return std::count(moves.begin(), moves.end(), "x-10") == times && moves.back() == "x+0";
    }
};

struct SearchTest : ::testing::Test {
    TempTree Tree;
    void OpenOn(const std::vector<std::string>& names)
    {
        Tree.Folder("32x32");
        for (const std::string& name : names)
            Tree.File("32x32/" + name, MakePng(16, 16));
        OpenAppOn(Tree.Root);
        ASSERT_TRUE(WaitForIconCount());
        ASSERT_EQ(IconRowCount(), static_cast<int>(names.size()));
        SetEntryTextMuted(Ui.SearchEntry, "");
    }
    void TearDown() override { CloseApp(); }
};

std::string SelectedName()
{
    int row = SelectedIconRow();
    return row < 0 ? "<none>" : RowText(row, IconNameColumn);
}

void ClickRow(int row)
{
    static int turn = 0;
    ClickIconRow(row, 40 + 20 * (turn++ % 2));   // apart, as for the find icon below
}

// The fixture's clicks carry no time stamp, so GDK takes two clicks of one button within a
// few pixels for a double click, and the entry reports its second press as one more icon
// press. Consecutive clicks here land 8 pixels apart.
void FindNext()
{
    static int turn = 0;
    int x = (turn++ % 2) ? 6 : 14;
    int y = Ui.SearchEntry->allocation.height / 2;
    ASSERT_EQ(gtk_entry_get_icon_at_pos(GTK_ENTRY(Ui.SearchEntry), x, y), GTK_ENTRY_ICON_PRIMARY);
    PressWidget(Ui.SearchEntry, x, y, 1);
    ReleaseWidget(Ui.SearchEntry, x, y, 1);
}

// Puts text on the CLIPBOARD selection from another client, as any program would, and
// waits until that client holds it.
bool PutOnClipboard(const std::string& text)
{
    std::string quoted = "'" + text + "'";
    RunCommand("printf %s " + quoted + " | xclip -selection clipboard -i >/dev/null 2>&1");
    gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
        if (RunCommand("timeout 5 xclip -o -selection clipboard 2>/dev/null") == text)
            return true;
        g_usleep(10 * 1000);
    }
    return false;
}

// Control+V in the search entry: GTK asks the clipboard's owner and inserts the answer.
void PressPasteKeys()
{
    if (!gtk_widget_has_focus(Ui.SearchEntry))
        gtk_widget_grab_focus(Ui.SearchEntry);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
        gdk_test_simulate_key(Ui.SearchEntry->window, -1, -1, GDK_v, GDK_CONTROL_MASK, type);
    gdk_display_sync(gdk_display_get_default());
}

// What an input method hands the entry when the user has composed a text.
void CommitText(const std::string& text)
{
    g_signal_emit_by_name(GTK_ENTRY(Ui.SearchEntry)->im_context, "commit", text.c_str());
}

} // namespace

TEST_F(SearchTest, TypingSelectsTheFirstRowWhoseNameHoldsTheText)
{
    OpenOn({"accept.png", "edit-copy.png", "go-top.png"});
    struct Case { const char* typed; const char* selected; } cases[] = {
        {"COPY", "edit-copy.png"},
        {"e", "accept.png"},
        {"top", "go-top.png"},
    };
    for (const Case& c : cases) {
        SetEntryTextMuted(Ui.SearchEntry, "");
        UnselectIconListMuted();
        TypeText(Ui.SearchEntry, c.typed);
        EXPECT_TRUE(PumpUntil([&] { return EntryText(Ui.SearchEntry) == c.typed && SelectedName() == c.selected; },
                              5000))
            << c.typed << ": " << EntryText(Ui.SearchEntry) << " selects " << SelectedName();
        // the focus stays with the typing
        EXPECT_TRUE(gtk_widget_has_focus(Ui.SearchEntry));
    }
}

TEST_F(SearchTest, ALetterThatMatchesNothingIsTakenBackWithAShake)
{
    OpenOn({"accept.png", "edit-copy.png", "go-top.png"});
    TypeText(Ui.SearchEntry, "to");
    ASSERT_TRUE(PumpUntil([] { return SelectedName() == "go-top.png"; }, 5000));

    ShakeRecorder recorder;
    TypeText(Ui.SearchEntry, "z");
    EXPECT_TRUE(PumpUntil([&] { return recorder.Shaken(1) && SelectedName() == "go-top.png"; }, 5000))
        << ::testing::PrintToString(recorder.Log.Taken()) << " " << EntryText(Ui.SearchEntry);
    EXPECT_EQ(EntryText(Ui.SearchEntry), "to");
    EXPECT_EQ(recorder.Log.Moves(), (std::vector<std::string>{"x+0", "x+10", "x-10", "x+0"}));
    // unselected before the window moves, and nothing selected until the last move
    std::vector<std::string> log = recorder.Log.Taken();
    auto right = std::find(log.begin(), log.end(), "x+10");
    auto left = std::find(log.begin(), log.end(), "x-10");
    ASSERT_TRUE(right != log.end() && left != log.end());
    EXPECT_EQ(std::count(log.begin(), right, "row -1"), 1);
    EXPECT_EQ(std::count_if(log.begin(), right, [](const std::string& e) { return e[0] == 'r'; }), 1);
    EXPECT_EQ(left - right, 1);
    EXPECT_EQ(std::count(left, log.end(), "row 2"), 1);

    // the taken-back character is the one before the cursor, wherever the cursor is
    gtk_editable_set_position(GTK_EDITABLE(Ui.SearchEntry), 1);
    TypeText(Ui.SearchEntry, "q");
    EXPECT_TRUE(PumpUntil([&] { return recorder.Shaken(2) && SelectedName() == "go-top.png"; }, 5000))
        << ::testing::PrintToString(recorder.Log.Taken()) << " " << EntryText(Ui.SearchEntry);
    EXPECT_EQ(EntryText(Ui.SearchEntry), "to");
}

TEST_F(SearchTest, WithAnEmptyListEveryTypedCharacterIsTakenBack)
{
    OpenOn({});
    ShakeRecorder recorder;
    TypeText(Ui.SearchEntry, "ab");
    EXPECT_TRUE(PumpUntil([&] { return recorder.Shaken(2); }, 8000));
    PumpFor(100);
    EXPECT_EQ(EntryText(Ui.SearchEntry), "");
    // two shakes, each from where the window stands: the moment between them at home may be
    // too short to be seen
    std::vector<std::string> moves = recorder.Log.Moves();
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "x+10"), 2) << ::testing::PrintToString(moves);
    EXPECT_EQ(std::count_if(moves.begin(), moves.end(),
                            [](const std::string& m) { return m != "x+0" && m != "x+10" && m != "x-10"; }),
              0)
        << ::testing::PrintToString(moves);
}

TEST_F(SearchTest, FindNextMovesOnFromTheSelectedRow)
{
    OpenOn({"accept.png", "edit-copy.png", "go-top.png", "zoom-best.png"});
    SetEntryTextMuted(Ui.SearchEntry, "e");
    ShakeRecorder recorder;

    struct Step { int clickedRow; const char* selected; int shakes; } steps[] = {
        {-1, "accept.png", 0},     // nothing selected: from the top
        {-1, "edit-copy.png", 0},
        {-1, "zoom-best.png", 0},
        {-1, "<none>", 1},         // past the last match: unselected, and the window shakes
        {-1, "accept.png", 1},     // then from the top again
        {2, "zoom-best.png", 1},   // on from a clicked row that does not match
        {1, "zoom-best.png", 1},   // and from one that does
    };
    for (const Step& step : steps) {
        if (step.clickedRow >= 0) {
            ClickRow(step.clickedRow);
            ASSERT_TRUE(PumpUntil([&] { return SelectedIconRow() == step.clickedRow; }, 3000));
        }
        FindNext();
        EXPECT_TRUE(PumpUntil([&] { return SelectedName() == step.selected && recorder.Shaken(step.shakes); }, 5000))
            << "expected " << step.selected << ", selected " << SelectedName() << ", "
            << ::testing::PrintToString(recorder.Log.Taken());
        EXPECT_EQ(EntryText(Ui.SearchEntry), "e") << "find next takes nothing back";
    }
}

TEST_F(SearchTest, AnEmptySearchTextLeavesTheSelectionAlone)
{
    OpenOn({"accept.png", "edit-copy.png", "go-top.png"});
    TypeText(Ui.SearchEntry, "d");
    ASSERT_TRUE(PumpUntil([] { return SelectedName() == "edit-copy.png"; }, 5000));
    ShakeRecorder recorder;

    PressKey(Ui.SearchEntry, GDK_BackSpace);
    EXPECT_TRUE(PumpUntil([] { return EntryText(Ui.SearchEntry).empty(); }, 3000));
    FindNext();
    PumpFor(300);
    EXPECT_EQ(SelectedName(), "edit-copy.png");
    EXPECT_EQ(EntryText(Ui.SearchEntry), "");
    EXPECT_EQ(recorder.Log.Moves(), std::vector<std::string>{"x+0"}) << "no shake";
}

TEST_F(SearchTest, ADoubleClickOnTheFindIconFindsTwice)
{
    OpenOn({"accept.png", "edit-copy.png", "go-top.png", "zoom-best.png"});
    SetEntryTextMuted(Ui.SearchEntry, "e");
    int y = Ui.SearchEntry->allocation.height / 2;
    for (int press = 0; press < 2; ++press) {
        PressWidget(Ui.SearchEntry, 10, y, 1);
        ReleaseWidget(Ui.SearchEntry, 10, y, 1);
    }
    EXPECT_TRUE(PumpUntil([] { return SelectedName() == "edit-copy.png"; }, 3000));
    PumpFor(300);
    EXPECT_EQ(SelectedName(), "edit-copy.png") << "the double click's extra event finds nothing more";
}

// The entry's text is compared as it stands, in UTF-8, with the names as shown: letters
// beyond ASCII, and beyond Latin-1, find their rows. Inserted through the entry, as a paste
// does: the keyboard of the test's X server has no keys for them.
TEST_F(SearchTest, LettersBeyondAsciiFindTheirRows)
{
    OpenOn({"caf\xc3\xa9.png", "plain.png", "\xe6\x97\xa5\xe6\x9c\xac\xe2\x82\xac.png"});
    struct Case { const char* inserted; const char* selected; } cases[] = {
        {"\xc3\xa9", "caf\xc3\xa9.png"},                                   // é
        {"\xe6\x9c\xac\xe2\x82\xac", "\xe6\x97\xa5\xe6\x9c\xac\xe2\x82\xac.png"},   // 本€
    };
    for (const Case& c : cases) {
        SetEntryTextMuted(Ui.SearchEntry, "");
        UnselectIconListMuted();
        gint position = 0;
        gtk_editable_insert_text(GTK_EDITABLE(Ui.SearchEntry), c.inserted, -1, &position);
        EXPECT_TRUE(PumpUntil([&] { return SelectedName() == c.selected; }, 5000))
            << c.inserted << " selects " << SelectedName();
        EXPECT_EQ(EntryText(Ui.SearchEntry), c.inserted) << "nothing taken back";
    }
}

TEST_F(SearchTest, TextInsertedInOneGoThatMatchesNothingIsTakenBackWholeWithOneShake)
{
    OpenOn({"accept.png", "edit-copy.png", "go-top.png"});
    TypeText(Ui.SearchEntry, "to");
    ASSERT_TRUE(PumpUntil([] { return SelectedName() == "go-top.png"; }, 5000));
    enum Way { Paste, InputMethod };
    struct Case {
        const char* what; Way way; int cursor; std::string inserted; const char* text; int shakes;
    } cases[] = {
        {"a paste at the end", Paste, 2, std::string(40, 'z'), "to", 1},
        {"a paste inside", Paste, 1, "qqqq", "to", 1},
        {"a composed text", InputMethod, 2, "xyz", "to", 1},
        {"a paste that matches stays", Paste, 2, "p.png", "top.png", 0},
    };
    for (const Case& c : cases) {
        SetEntryTextMuted(Ui.SearchEntry, "to");
        gtk_editable_set_position(GTK_EDITABLE(Ui.SearchEntry), c.cursor);
        ShakeRecorder recorder;
        gint64 start = g_get_monotonic_time();
        if (c.way == Paste) {
            ASSERT_TRUE(PutOnClipboard(c.inserted)) << c.what;
            start = g_get_monotonic_time();
            PressPasteKeys();
        } else {
            CommitText(c.inserted);
        }
        // a text that matched nothing would have been taken back one character at a time,
        // each with its own shake
        bool done = PumpUntil([&] {
            return EntryText(Ui.SearchEntry) == c.text && SelectedName() == "go-top.png" && recorder.Shaken(c.shakes) &&
                   EventQueue.empty();
        }, 5000);
        EXPECT_TRUE(done) << c.what << ": " << EntryText(Ui.SearchEntry) << ", "
                          << ::testing::PrintToString(recorder.Log.Moves());
        if (done && c.inserted.size() == 40) {
            std::vector<std::string> moves = recorder.Log.Moves();
            printf("[figure] a pasted text of 40 characters that matches nothing: %d shake(s), taken back in %lld ms\n",
                   static_cast<int>(std::count(moves.begin(), moves.end(), "x-10")),
                   static_cast<long long>((g_get_monotonic_time() - start) / 1000));
        }
    }
}

TEST_F(SearchTest, NamesAreSearchedAsTheListShowsThem)
{
    OpenOn({"e-x\u202Eevil.png", "k-zw\u200Bj.png", "plain-zwj.png"});
    ASSERT_EQ(RowText(1, IconNameColumn), "k-zw<U+200B>j.png");
    struct Case { const char* what; std::string typed; bool composed; const char* selected; } cases[] = {
        {"what the list shows", "<U+202E>e", false, "e-x<U+202E>evil.png"},
        {"the hidden space is no longer hidden", "zwj", false, "plain-zwj.png"},
        {"the character itself", "\u200B", true, "k-zw<U+200B>j.png"},
    };
    for (const Case& c : cases) {
        SetEntryTextMuted(Ui.SearchEntry, "");
        UnselectIconListMuted();
        if (c.composed)
            CommitText(c.typed);
        else
            TypeText(Ui.SearchEntry, c.typed);
        EXPECT_TRUE(PumpUntil([&] { return EntryText(Ui.SearchEntry) == c.typed && SelectedName() == c.selected; },
                              5000))
            << c.what << ": " << EntryText(Ui.SearchEntry) << " selects " << SelectedName();
    }
}

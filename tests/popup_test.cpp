// The icon list's popup menu in a real X server: when it opens, the path it copies to the
// real clipboard, the jump from a link to its target.
#include "app/core/event_queue.h"
#include "app/main_window.h"
#include "app/widgets/widget_ops.h"
#include "list/icon_selection.h"
#include "gui_fixture.h"
#include "list/icon_store.h"
#include "temp_tree.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The fixture's clicks carry no time stamp, so GDK takes two clicks of one button within a
// few pixels for a double click; consecutive clicks here land 20 pixels apart.
int NextClickX()
{
    static int turn = 0;
    return 40 + 20 * (turn++ % 4);
}

// A point on a row, or below the last row for row -1, in the list view's own coordinates.
void RowPoint(int row, int& x, int& y)
{
    IconRowPoint(row, NextClickX(), x, y);
}

void ClickRow(int row, int button)
{
    ClickIconRow(row, NextClickX(), button);
}

bool ChooseMenuItem(GtkWidget* item)
{
    return ChooseMenuItemOf(Ui.IconPopupMenu, item);
}

int RowOf(const std::string& folderEnd, const std::string& name)
{
    return IconRowOf(folderEnd, name);
}

// Opens the popup menu on a row with a right click, the row first chosen with a left click.
bool OpenMenuOn(int row)
{
    ClickRow(row, 1);
    if (!PumpUntil([&] { return SelectedIconRow() == row; }, 3000)) {
        ADD_FAILURE() << "left click did not select " << row << " selected " << SelectedIconRow();
        return false;
    }
    ClickRow(row, 3);
    return PumpUntil(MenuShown, 3000);
}

struct PopupTest : ::testing::Test {
    TempTree Tree;
    void Open() { ASSERT_TRUE(OpenAppFilled(Tree.Root)); }
    void TearDown() override { CloseApp(); }
};

} // namespace

TEST_F(PopupTest, OpensOnARightClickWhileARowIsSelected)
{
    Tree.File("32x32/plain.png", MakePng(16, 16));
    Tree.File("32x32/target.png", MakePng(16, 16));
    Tree.Link("32x32/link.png", "target.png");
    Open();
    int plain = RowOf("/", "plain.png");
    int link = RowOf("/", "link.png");
    ASSERT_GE(plain, 0);
    ASSERT_GE(link, 0);
    ASSERT_EQ(RowText(link, IconLinkColumn), "target.png");

    enum Release { OverTheList, OffTheList };
    struct Case {
        const char* what; int selectedBefore; int pressed; Release release; bool menu; bool linkItemActive;
    } cases[] = {
        {"nothing selected, below the rows", -1, -1, OverTheList, false, false},
        {"released off the list", -1, plain, OffTheList, false, false},
        {"a plain file", -1, plain, OverTheList, true, false},
        {"a link", -1, link, OverTheList, true, true},
        {"below the rows, a link selected before", link, -1, OverTheList, true, true},
        {"below the rows, a plain file selected before", plain, -1, OverTheList, true, false},
    };
    for (const Case& c : cases) {
        if (c.selectedBefore >= 0)
            SelectIconListRowMuted(c.selectedBefore);
        else
            UnselectIconListMuted();
        int x = 0;
        int y = 0;
        RowPoint(c.pressed, x, y);
        PressWidget(Ui.IconList, x, y, 3);
        ProcessGtk(20);
        ReleaseWidget(Ui.IconList, x, c.release == OverTheList ? y : -20, 3);
        if (c.menu) {
            EXPECT_TRUE(PumpUntil(MenuShown, 3000)) << c.what;
        } else {
            PumpFor(300);
        }
        EXPECT_EQ(MenuShown(), c.menu) << c.what;
        if (c.selectedBefore >= 0) {
            EXPECT_EQ(SelectedIconRow(), c.selectedBefore) << c.what << ": a click below the rows keeps the selection";
        }
        if (c.menu) {
            EXPECT_EQ(gtk_widget_get_sensitive(Ui.SelectLinkTargetItem) != FALSE, c.linkItemActive) << c.what;
            EXPECT_TRUE(gtk_widget_get_sensitive(Ui.PathToClipboardItem)) << c.what;
        }
        gtk_menu_popdown(GTK_MENU(Ui.IconPopupMenu));
        ProcessGtk(50);
    }
}

TEST_F(PopupTest, PathInClipboardCopiesTheStoredPath)
{
    const std::string replacement = "\xef\xbf\xbd";   // U+FFFD
    struct Case { const char* file; std::string clipboard; } cases[] = {
        {"32x32/a/b/icon.png", "32x32/a/b/icon.png"},
        {"32x32/日本€.png", "32x32/日本€.png"},
        // bytes that are no UTF-8 reach the clipboard in their display form
        {"32x32/l\xe9gume.png", "32x32/l" + replacement + "gume.png"},
        // the list shows e-x<U+202E>evil.png; the clipboard gets the name itself
        {"32x32/e-x\u202Eevil.png", "32x32/e-x\u202Eevil.png"},
    };
    for (const Case& c : cases)
        Tree.File(c.file, MakePng(16, 16));
    Open();
    MessageBoxWatch messages;
    for (const Case& c : cases) {
        std::string file = c.file;
        size_t slash = file.rfind('/');
        int row = RowOf(file.substr(0, slash + 1), file.substr(slash + 1));
        ASSERT_GE(row, 0) << c.file;
        ASSERT_TRUE(OpenMenuOn(row)) << c.file;
        size_t shown = messages.Seen.size();
        ASSERT_TRUE(ChooseMenuItem(Ui.PathToClipboardItem));
        EXPECT_TRUE(PumpUntil([&] { return messages.Seen.size() > shown && EventQueue.empty(); }, 5000)) << c.file;
        EXPECT_EQ(ReadClipboard(), Tree.Root + c.clipboard);
    }
    EXPECT_EQ(messages.Seen, std::vector<std::string>(std::size(cases), "Glimmerbox: Path saved in Clipboard"));
}

TEST_F(PopupTest, SelectLinkTargetSelectsTheFileTheLinkNames)
{
    Tree.File("32x32/box.png", MakePng(16, 16));
    Tree.File("32x32/actions/x.png", MakePng(16, 16));
    Tree.Link("32x32/apps/x.png", "../actions/x.png");
    Tree.Link("32x32/apps/other.png", "../../48x48/apps/box.png");
    Tree.Link("32x32/apps/broken.png", "../../48x48/apps/nowhere.png");
    Open();
    ASSERT_EQ(RowOf("/32x32/", "box.png"), 0) << "box.png sorts before x.png and holds its name";

    struct Case {
        const char* link; const char* targetFolder; const char* targetName; const char* searchText;
    } cases[] = {
        {"x.png", "/actions/", "x.png", "x.png"},          // not box.png, not the link itself
        {"other.png", "/32x32/", "box.png", "box.png"},    // outside the list: found by name
        {"broken.png", nullptr, nullptr, "nowhere.png"},   // by name, and no name holds it
    };
    for (const Case& c : cases) {
        SetEntryTextMuted(Ui.SearchEntry, "");
        int link = RowOf("/apps/", c.link);
        ASSERT_GE(link, 0) << c.link;
        ASSERT_TRUE(OpenMenuOn(link)) << c.link;
        EXPECT_TRUE(gtk_widget_get_sensitive(Ui.SelectLinkTargetItem)) << c.link;
        int expected = c.targetName ? RowOf(c.targetFolder, c.targetName) : -1;
        ASSERT_TRUE(ChooseMenuItem(Ui.SelectLinkTargetItem));
        EXPECT_TRUE(
            PumpUntil([&] { return !MenuShown() && SelectedIconRow() == expected && EventQueue.empty(); }, 5000))
            << c.link << " selects row " << SelectedIconRow() << " for " << expected;
        EXPECT_EQ(EntryText(Ui.SearchEntry), c.searchText) << c.link;
    }
}

namespace {

// An X clipboard manager (xfsettingsd of Xfce) on a private session bus, stopped when it goes.
struct ClipboardManager {
    GPid Session = 0;
    int ManagerPid = 0;

    explicit ClipboardManager(const std::string& configHome)
    {
        gchar** environment = g_get_environ();
        environment = g_environ_setenv(environment, "XDG_CONFIG_HOME", configHome.c_str(), TRUE);
        environment = g_environ_setenv(environment, "NO_AT_BRIDGE", "1", TRUE);
        const gchar* argv[] = {"dbus-run-session", "--", "sh", "-c",
                               "echo $$; exec xfsettingsd --disable-wm-check >/dev/null 2>&1", nullptr};
        gint out = -1;
        bool started = g_spawn_async_with_pipes(
            nullptr, const_cast<gchar**>(argv), environment,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
            nullptr, &Session, nullptr, &out, nullptr, nullptr);
        g_strfreev(environment);
        if (!started)
            return;
        char line[32] = {};
        ssize_t n = read(out, line, sizeof line - 1);
        close(out);
        ManagerPid = n > 0 ? atoi(line) : 0;
        gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
        while (!Running() && !SessionEnded() && g_get_monotonic_time() < deadline)
            ProcessGtk(20);
    }
    ~ClipboardManager()
    {
        if (ManagerPid > 0)
            kill(ManagerPid, SIGTERM);
        gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
        while (!SessionEnded() && g_get_monotonic_time() < deadline)
            g_usleep(10 * 1000);
        if (!SessionEnded()) {
            kill(Session, SIGKILL);
            waitpid(Session, nullptr, 0);
        }
    }
    // the session bus goes with the manager
    bool SessionEnded()
    {
        if (Session != 0 && waitpid(Session, nullptr, WNOHANG) != 0)
            Session = 0;
        return Session == 0;
    }
    static bool Running() { return gdk_display_supports_clipboard_persistence(gdk_display_get_default()) != FALSE; }
};

const char* const CopyAndEndVariable = "GLIMMER_COPY_AND_END";

// The program's part in a process of its own: copy the first row's path, then end.
void CopyFirstRowAndEnd(const std::string& root)
{
    ASSERT_TRUE(OpenAppFilled(root));
    ASSERT_TRUE(OpenMenuOn(0));
    MessageBoxWatch messages;
    ASSERT_TRUE(ChooseMenuItem(Ui.PathToClipboardItem));
    EXPECT_TRUE(PumpUntil([&] { return !messages.Seen.empty() && EventQueue.empty(); }, 10000));
    CloseApp();
}

} // namespace

// Last in this file: the manager also runs a settings daemon for as long as it lives.
TEST(ClipboardManagerTest, KeepsThePathAfterTheProgramEnds)
{
    if (const char* root = getenv(CopyAndEndVariable)) {
        CopyFirstRowAndEnd(root);
        return;
    }
    TempTree tree;
    tree.File("32x32/日本€.png", MakePng(16, 16));
    tree.Folder("config");
    ASSERT_FALSE(ClipboardManager::Running());
    ClipboardManager manager(tree / "config");
    ASSERT_TRUE(ClipboardManager::Running()) << "no clipboard manager: xfsettingsd (package xfce4-settings) "
                                                "and dbus-run-session (package dbus-daemon) are needed";

    std::string why;
    EXPECT_TRUE(RunTestInChild("ClipboardManagerTest.KeepsThePathAfterTheProgramEnds", CopyAndEndVariable, tree.Root,
                               why))
        << why;

    // the process that copied is gone; the manager took the clipboard over when it went
    std::string expected = tree.Root + "32x32/日本€.png";
    std::string text;
    gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while ((text = ReadClipboard()) != expected && g_get_monotonic_time() < deadline)
        ProcessGtk(50);
    EXPECT_EQ(text, expected);
}

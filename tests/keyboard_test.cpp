// The window from the keyboard in a real X server, every key pressed by xdotool: the list's
// menu keys and Ctrl+C, Ctrl+F, F1, Ctrl+Q and Ctrl+W; and the program started on a folder
// given on its command line.
#include "app/core/app_state.h"
#include "app/core/event_queue.h"
#include "app/main_window.h"
#include "app/widgets/widget_ops.h"
#include "gui_fixture.h"
#include "list/icon_selection.h"
#include "list/icon_store.h"
#include "temp_tree.h"

#include <csignal>
#include <sstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

// The popup menu as a screen reader reads it from the widget tree: each item's text and
// whether it can be chosen, in order, and the item the keyboard stands on.
struct MenuReading {
    std::vector<std::pair<std::string, bool>> Items;
    std::string Highlighted;
};

std::string ItemText(GtkWidget* item)
{
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    return label && GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

MenuReading ReadMenu()
{
    MenuReading reading;
    for (GtkWidget* item : ChildrenOf(Ui.IconPopupMenu, [](GtkWidget* w) { return gtk_widget_get_visible(w); }))
        reading.Items.emplace_back(ItemText(item), gtk_widget_is_sensitive(item) != FALSE);
    if (GtkWidget* active = GTK_MENU_SHELL(Ui.IconPopupMenu)->active_menu_item)
        reading.Highlighted = ItemText(active);
    return reading;
}

int RowOfName(const std::string& name)
{
    for (int row = 0; row < IconRowCount(); ++row)
        if (RowRawText(row, IconRawNameColumn) == name)
            return row;
    return -1;
}

void SelectRow(int row)
{
    if (row >= 0)
        SelectIconListRowMuted(row);
    else
        UnselectIconListMuted();
}

struct KeyboardTest : ::testing::Test {
    TempTree Tree;
    void SetUp() override
    {
        Tree.File("32x32/plain.png", MakePng(16, 16));
        Tree.File("32x32/target.png", MakePng(16, 16));
        Tree.Link("32x32/link.png", "target.png");
    }
    void Open() { ASSERT_TRUE(OpenAppFilled(Tree.Root)); }
    void TearDown() override { CloseApp(); }
};

} // namespace

TEST_F(KeyboardTest, MenuKeysOpenThePopupMenuAtTheSelectedRow)
{
    Open();
    int plain = RowOfName("plain.png");
    int link = RowOfName("link.png");
    ASSERT_GE(plain, 0);
    ASSERT_GE(link, 0);
    struct Case { const char* key; int selected; bool menu; bool linkItem; } cases[] = {
        {"Menu", -1, false, false},
        {"shift+F10", -1, false, false},
        {"Menu", plain, true, false},
        {"shift+F10", plain, true, false},
        {"Menu", link, true, true},
        {"shift+F10", link, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " on row " + std::to_string(c.selected));
        SelectRow(c.selected);
        FocusWidget(Ui.IconList);
        SendXdotoolKeys(c.key);
        if (c.menu)
            EXPECT_TRUE(PumpUntil(MenuShown, 3000));
        else
            PumpFor(300);
        ASSERT_EQ(MenuShown(), c.menu);
        EXPECT_EQ(SelectedIconRow(), c.selected);
        if (!c.menu)
            continue;
        MenuReading menu = ReadMenu();
        std::vector<std::pair<std::string, bool>> items = {{"Path in Clipboard", true},
                                                           {"Select Link-Target", c.linkItem}};
        EXPECT_EQ(menu.Items, items);
        EXPECT_EQ(menu.Highlighted, "Path in Clipboard");
        // at the row: its top edge at the row's bottom edge, at the list's left edge
        GdkRectangle row = IconRowArea(c.selected);
        int binX = 0, binY = 0, menuX = 0, menuY = 0;
        gdk_window_get_origin(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(Ui.IconList)), &binX, &binY);
        gdk_window_get_origin(GTK_MENU(Ui.IconPopupMenu)->toplevel->window, &menuX, &menuY);
        EXPECT_EQ(menuX, binX);
        EXPECT_EQ(menuY, binY + row.y + row.height);
        SendXdotoolKeys("Escape");
        EXPECT_TRUE(PumpUntil([] { return !MenuShown(); }, 3000));
    }
}

// A user without a mouse: the Menu key, Return on the first item, and the note confirmed.
TEST_F(KeyboardTest, CopyKeysPutTheSelectedRowsPathOnTheClipboard)
{
    Open();
    MessageBoxWatch messages;
    struct Case { const char* keys; const char* name; } cases[] = {
        {"ctrl+c", "plain.png"},
        {"Caps_Lock ctrl+c Caps_Lock", "target.png"},
        {"Menu Return", "link.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SelectRow(RowOfName(c.name));
        FocusWidget(Ui.IconList);
        size_t shown = messages.Seen.size();
        SendXdotoolKeys(c.keys);
        EXPECT_TRUE(PumpUntil([&] { return messages.Seen.size() > shown && EventQueue.empty(); }, 5000));
        EXPECT_EQ(ReadClipboard(), Tree.Root + "32x32/" + c.name);
    }
    EXPECT_EQ(messages.Seen, std::vector<std::string>(std::size(cases), "Glimmerbox: Path saved in Clipboard"));

    // no row: nothing is copied and no note shows
    SelectRow(-1);
    FocusWidget(Ui.IconList);
    SendXdotoolKeys("ctrl+c");
    PumpFor(500);
    EXPECT_EQ(ReadClipboard(), Tree.Root + "32x32/link.png");
    // in the search entry Ctrl+C is the entry's own: its selected text
    SelectRow(RowOfName("plain.png"));
    FocusWidget(Ui.SearchEntry);
    gtk_editable_select_region(GTK_EDITABLE(Ui.SearchEntry), 0, 3);
    SendXdotoolKeys("ctrl+c");
    PumpFor(300);
    EXPECT_EQ(ReadClipboard(), "sea");
    EXPECT_EQ(messages.Seen.size(), std::size(cases));
}

TEST_F(KeyboardTest, CtrlFPutsTheFocusInTheSearchWithItsTextSelected)
{
    Open();
    for (GtkWidget* from : {Ui.IconList, Ui.SearchEntry, Ui.PathEntry}) {
        SetEntryTextMuted(Ui.SearchEntry, "search");
        gtk_editable_set_position(GTK_EDITABLE(Ui.SearchEntry), 2);
        FocusWidget(from);
        SendXdotoolKeys("ctrl+f");
        int start = -1, end = -1;
        EXPECT_TRUE(PumpUntil(
            [&] {
                return gtk_widget_has_focus(Ui.SearchEntry) && EventQueue.empty() &&
                       gtk_editable_get_selection_bounds(GTK_EDITABLE(Ui.SearchEntry), &start, &end);
            },
            3000));
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 6);
        // the first letter typed replaces the text, and the search takes it
        SendXdotoolKeys("l");
        EXPECT_TRUE(PumpUntil([] { return EntryText(Ui.SearchEntry) == "l" && EventQueue.empty(); }, 3000));
        EXPECT_EQ(SelectedIconRow(), RowOfName("link.png"));
    }
}

TEST_F(KeyboardTest, F1ShowsTheHelpNoteWhereverTheFocusIs)
{
    Open();
    MessageBoxWatch messages;
    for (GtkWidget* from : {Ui.IconList, Ui.SearchEntry, Ui.PathEntry}) {
        FocusWidget(from);
        size_t shown = messages.Seen.size();
        SendXdotoolKeys("F1");
        EXPECT_TRUE(PumpUntil([&] { return messages.Seen.size() > shown && EventQueue.empty(); }, 5000));
    }
    EXPECT_EQ(messages.Seen, std::vector<std::string>(3, "Glimmerbox: Still no help available"));
}

TEST_F(KeyboardTest, CtrlQAndCtrlWCloseTheWindow)
{
    for (const char* key : {"ctrl+q", "ctrl+w", "Caps_Lock ctrl+q Caps_Lock"}) {
        SCOPED_TRACE(key);
        Open();
        FocusWidget(Ui.IconList);
        SendXdotoolKeys(key);
        EXPECT_TRUE(PumpUntil([] { return App.QuitRequested != 0; }, 3000));
        CloseApp();
    }
    // a plain q is only a letter for the search
    Open();
    FocusWidget(Ui.SearchEntry);
    SendXdotoolKeys("q");
    PumpFor(300);
    EXPECT_EQ(App.QuitRequested, 0);
}

namespace {

// The real program, started on a folder with its own arguments.
struct ProgramWindow {
    GPid Pid = 0;
    std::string Window;   // the X window's id as xdotool prints it

    ProgramWindow(const std::string& folder, const std::string& workingFolder)
    {
        const gchar* argv[] = {GLIMMER_BINARY, folder.c_str(), nullptr};
        if (!g_spawn_async(workingFolder.c_str(), const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                           nullptr, nullptr, &Pid, nullptr))
            return;
        Window = RunCommand("xdotool search --sync --onlyvisible --limit 1 --pid " + std::to_string(Pid) +
                            " --name '^Glimmerbox$' 2>/dev/null");
        while (!Window.empty() && (Window.back() == '\n' || Window.back() == ' '))
            Window.pop_back();
    }
    // The exit status once the program has ended within timeoutMs; -1 when it has not.
    int Wait(int timeoutMs)
    {
        gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
        int status = 0;
        do {
            if (waitpid(Pid, &status, WNOHANG) == Pid) {
                Pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            ProcessGtk(20);
        } while (g_get_monotonic_time() < deadline);
        return -1;
    }
    // Ends the program as a user does: Return on a note still open (a slow machine may show
    // it only after the first Return went to the window), then Ctrl+Q on the window.
    int QuitByKeys(int timeoutMs)
    {
        gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
        while (g_get_monotonic_time() < deadline) {
            std::istringstream windows(RunCommand("xdotool search --onlyvisible --pid " + std::to_string(Pid) +
                                                  " --name '^Glimmerbox$' 2>/dev/null"));
            for (std::string id; windows >> id;)
                if (id != Window)
                    RunCommand("xdotool windowactivate --sync " + id + " key Return 2>/dev/null");
            RunCommand("xdotool windowactivate --sync " + Window + " key ctrl+q 2>/dev/null");
            int status = Wait(1000);
            if (status >= 0)
                return status;
        }
        return -1;
    }
    ~ProgramWindow()
    {
        if (Pid == 0)
            return;
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
    }
};

} // namespace

// What the program lists is read back the way a user gets at it: a click on the first row,
// Ctrl+C, the clipboard; then the note is confirmed and Ctrl+Q ends the program.
TEST(FolderArgument, TheWindowOpensOnTheFolderGiven)
{
    TempTree tree;
    // rows 48 pixels high, so a click well below the headers hits the first one
    tree.File("theme/16x16/a.png", MakePng(16, 48));
    tree.File("theme/32x32/a.png", MakePng(16, 48));
    tree.File("sizes/48x48/a.png", MakePng(16, 48));
    tree.File("sizes/64x64/a.png", MakePng(16, 48));
    struct Case { std::string folder; std::string workingFolder; std::string copied; } cases[] = {
        {tree / "theme", "/", tree / "theme/32x32/a.png"},
        {"theme/", tree.Root, tree / "theme/32x32/a.png"},   // made absolute
        // no 32x32: the first size folder, as at any start
        {tree / "sizes", "/", tree / "sizes/48x48/a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ProgramWindow program(c.folder, c.workingFolder);
        ASSERT_FALSE(program.Window.empty()) << "no window";
        std::string copied;
        gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
        while (copied != c.copied && g_get_monotonic_time() < deadline) {
            RunCommand("xdotool windowactivate --sync " + program.Window + " mousemove --window " + program.Window +
                       " 60 90 click 1 sleep 0.2 key ctrl+c sleep 0.5 key Return");
            copied = ReadClipboard();
        }
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(program.QuitByKeys(20000), 0);
    }
}

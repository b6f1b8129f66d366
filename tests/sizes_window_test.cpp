// The window of one icon across the size folders, in a real X server: opened by Enter and
// by a double click on a row, its columns on a fixture theme, the copy from a picture, a
// rescan while it is open, its keys and close button, and hostile trees.
#include "app/core/app_state.h"
#include "app/core/event_queue.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "gui_fixture.h"
#include "list/icon_selection.h"
#include "list/icon_store.h"
#include "list/shown_pictures.h"
#include "list/sizes_window.h"
#include "temp_tree.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace {

std::string LabelText(GtkWidget* label)
{
    return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

bool SizesWindowShown()
{
    return SizesUi.Window && gtk_widget_get_mapped(SizesUi.Window) && EventQueue.empty() && !SizesIndexPending();
}

bool SizesWindowGone()
{
    return SizesUi.Window == nullptr;
}

// Enter on the selected row, the list having the focus.
void ActivateByEnter(int row)
{
    SelectIconListRowMuted(row);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(Ui.IconList), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    FocusWidget(Ui.IconList);
    SendXdotoolKeys("Return");
}

struct ColumnText {
    std::string Title;
    bool Picture;
    std::string Size;
    std::string Place;
};

std::vector<ColumnText> ShownColumns()
{
    std::vector<ColumnText> columns;
    for (const SizesColumnWidgets& column : SizesUi.Columns)
        columns.push_back(ColumnText{LabelText(column.Title), column.PictureBox != nullptr, LabelText(column.SizeText),
                                     LabelText(column.PlaceText)});
    return columns;
}

// The popup of a picture's column, by a real right click on it.
bool OpenPictureMenu(int column)
{
    GtkWidget* box = SizesUi.Columns[size_t(column)].PictureBox;
    if (!box)
        return false;
    // the window manager takes a press on a window without the focus for itself
    FocusWidget(SizesUi.Window);
    ClickWidget(box, 3, 3, 3);
    return PumpUntil([] { return gtk_widget_get_mapped(SizesUi.Menu) != FALSE; }, 3000);
}

struct SizesWindowTest : ::testing::Test {
    TempTree Tree;
    void SetUp() override
    {
        Tree.File("16x16/apps/kate.png", MakePng(16, 16));
        Tree.File("22x22/actions/kate.png", MakePng(22, 22));
        Tree.File("32x32/apps/kate.png", MakePng(32, 32));
        Tree.File("32x32/apps/other.png", MakePng(32, 32));
        Tree.Folder("48x48/apps");
        Tree.File("64x64/apps/kate.png", MakePng(48, 48));
    }
    void Open() { ASSERT_TRUE(OpenAppFilled(Tree.Root)); }
    void TearDown() override { CloseApp(); }
};

} // namespace

TEST_F(SizesWindowTest, EnterOpensTheColumnsOfEverySizeFolder)
{
    Open();
    int kate = IconRowOf("/apps/", "kate.png");
    ASSERT_GE(kate, 0);
    ActivateByEnter(kate);
    ASSERT_TRUE(PumpUntil(SizesWindowShown, 5000));
    std::vector<ColumnText> columns = ShownColumns();
    ASSERT_EQ(columns.size(), 5u);
    const ColumnText expected[] = {
        {"16x16", true, "16 \u00d7 16", "apps/kate.png"},
        {"22x22", true, "22 \u00d7 22", "elsewhere: actions/kate.png"},
        {"32x32", true, "32 \u00d7 32", "apps/kate.png"},
        {"48x48", false, "missing", "no kate.png below this folder"},
        {"64x64", true, "48 \u00d7 48", "apps/kate.png"},
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(expected[i].Title);
        EXPECT_EQ(columns[i].Title, expected[i].Title);
        EXPECT_EQ(columns[i].Picture, expected[i].Picture);
        EXPECT_EQ(columns[i].Size, expected[i].Size);
        EXPECT_EQ(columns[i].Place, expected[i].Place);
    }
    // the audit's words, as the list's tooltip has them, once the audit is done
    ASSERT_TRUE(PumpUntil([] { return !SizesFindingsPending(); }, 10000));
    EXPECT_EQ(LabelText(SizesUi.Columns[4].FindingsText), "Picture is 48 \u00d7 48 in a 64 \u00d7 64 folder");
    EXPECT_EQ(LabelText(SizesUi.Columns[0].FindingsText), "No problems found");
    EXPECT_EQ(LabelText(SizesUi.Columns[3].FindingsText), "");
    // the window is no modal dialog: the list still takes input
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(SizesUi.Window)));
    EXPECT_EQ(App.QuitRequested, 0);
}

TEST_F(SizesWindowTest, ADoubleClickOpensItAndAnotherReplacesItsContent)
{
    Open();
    int kate = IconRowOf("/apps/", "kate.png");
    int other = IconRowOf("/apps/", "other.png");
    ASSERT_GE(kate, 0);
    ASSERT_GE(other, 0);
    int x = 0;
    int y = 0;
    IconRowPoint(kate, 60, x, y);
    ClickWidget(Ui.IconList, x, y);
    ClickWidget(Ui.IconList, x, y);
    ASSERT_TRUE(PumpUntil(SizesWindowShown, 5000));
    GtkWidget* window = SizesUi.Window;
    EXPECT_EQ(LabelText(SizesUi.Columns[0].SizeText), "16 \u00d7 16");

    IconRowPoint(other, 60, x, y);
    ClickWidget(Ui.IconList, x, y);
    ClickWidget(Ui.IconList, x, y);
    ASSERT_TRUE(PumpUntil([] { return SizesWindowShown() && LabelText(SizesUi.Columns[0].SizeText) == "missing"; },
                          5000));
    EXPECT_EQ(SizesUi.Window, window) << "one window at a time";
    EXPECT_EQ(LabelText(SizesUi.Columns[2].PlaceText), "apps/other.png");
    std::string title = gtk_window_get_title(GTK_WINDOW(SizesUi.Window));
    EXPECT_NE(title.find("other.png"), std::string::npos);
}

TEST_F(SizesWindowTest, PathInClipboardFromAPicture)
{
    Open();
    ActivateByEnter(IconRowOf("/apps/", "kate.png"));
    ASSERT_TRUE(PumpUntil(SizesWindowShown, 5000));
    MessageBoxWatch messages;
    struct Case { int column; const char* file; } cases[] = {
        {1, "22x22/actions/kate.png"},
        {2, "32x32/apps/kate.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(OpenPictureMenu(c.column));
        size_t shown = messages.Seen.size();
        ASSERT_TRUE(ChooseMenuItemOf(SizesUi.Menu, SizesUi.PathItem));
        EXPECT_TRUE(PumpUntil([&] { return messages.Seen.size() > shown && EventQueue.empty(); }, 5000));
        EXPECT_EQ(ReadClipboard(), Tree.Root + c.file);
    }
    EXPECT_EQ(messages.Seen, std::vector<std::string>(2, "Glimmerbox: Path saved in Clipboard"));
    // the list's own menu is untouched
    EXPECT_FALSE(MenuShown());
}

// The index goes with the rescan, and the open window shows what the folders hold now,
// links as the toggle says.
TEST_F(SizesWindowTest, ARescanWhileItIsOpen)
{
    Open();
    ActivateByEnter(IconRowOf("/apps/", "kate.png"));
    ASSERT_TRUE(PumpUntil(SizesWindowShown, 5000));
    ASSERT_EQ(LabelText(SizesUi.Columns[3].SizeText), "missing");
    Tree.File("48x48/real/kate.png", MakePng(48, 48));
    Tree.Link("48x48/apps/kate.png", "../real/kate.png");
    bool linksBefore = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Ui.LinkToggle));
    ClickWidgetMiddle(Ui.LinkToggle);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Ui.LinkToggle)) != FALSE) != linksBefore &&
                   !WindowTimerRunning(RescanTimer) && StatusText().rfind("Icons: ", 0) == 0 && EventQueue.empty();
        },
        10000));
    ASSERT_TRUE(SizesUi.Window);
    bool links = !linksBefore;
    ASSERT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Ui.LinkToggle)) != FALSE, links);
    EXPECT_EQ(LabelText(SizesUi.Columns[3].SizeText), "48 \u00d7 48");
    EXPECT_EQ(LabelText(SizesUi.Columns[3].PlaceText),
              links ? "apps/kate.png\nlink to ../real/kate.png" : "elsewhere: real/kate.png");
}

TEST_F(SizesWindowTest, EscapeCtrlWAndTheCloseButtonCloseIt)
{
    Open();
    int kate = IconRowOf("/apps/", "kate.png");
    for (const char* how : {"Escape", "ctrl+w", "close button"}) {
        SCOPED_TRACE(how);
        ActivateByEnter(kate);
        ASSERT_TRUE(PumpUntil(SizesWindowShown, 5000));
        PumpFor(200);
        if (std::string(how) == "close button") {
            RunCommand("wmctrl -i -c " + std::to_string(WindowXid(SizesUi.Window)));
        } else {
            FocusWidget(SizesUi.Window);
            SendXdotoolKeys(how);
        }
        EXPECT_TRUE(PumpUntil(SizesWindowGone, 5000));
        // Ctrl+W in the sizes window closes only that one
        EXPECT_EQ(App.QuitRequested, 0);
        EXPECT_TRUE(gtk_widget_get_mapped(Ui.MainWindow));
    }
}

// Thousands of size folders, a 4096 × 4096 picture and a fifo of the icon's name: the
// window opens with a bounded number of columns, nothing blocks, and its pixels stay within
// the list's budget. (The index alone is tested on 100,000 size folders in size_index_test;
// here the drop-down's own fill of that many items would take the time.)
TEST(SizesWindowHostile, ManySizeFoldersALargePictureAndAFifo)
{
    const int HostileSizeFolders = 1000;
    TempTree tree;
    tree.File("32x32/apps/kate.png", MakePng(32, 32));
    tree.File("0big/apps/kate.png", MakeCheckerPng(4096, 0));
    tree.Fifo("0fifo/apps/kate.png");
    for (int i = 0; i < HostileSizeFolders; ++i)
        tree.Folder("s" + std::to_string(100000 + i));
    ASSERT_TRUE(OpenAppFilled(tree.Root));
    ASSERT_EQ(App.SizeFolders.size(), size_t(HostileSizeFolders) + 3);
    ActivateByEnter(IconRowOf("/apps/", "kate.png"));
    ASSERT_TRUE(PumpUntil(SizesWindowShown, 60000));
    ASSERT_EQ(SizesUi.Columns.size(), MaxSizeColumns);
    EXPECT_NE(LabelText(SizesUi.Header).find("the first 64 of " + std::to_string(HostileSizeFolders + 3) + " size folders"),
              std::string::npos);
    // the one folder named as a size first, then the others in the drop-down's order
    EXPECT_EQ(LabelText(SizesUi.Columns[0].Title), "32x32");
    EXPECT_EQ(LabelText(SizesUi.Columns[0].SizeText), "32 \u00d7 32");
    EXPECT_EQ(LabelText(SizesUi.Columns[1].Title), "0big");
    EXPECT_EQ(LabelText(SizesUi.Columns[1].SizeText).rfind("4096 \u00d7 4096", 0), 0u);
    EXPECT_EQ(LabelText(SizesUi.Columns[2].SizeText), "no picture");
    EXPECT_LE(SizesPictureBytesHeld(), PicturePixelBudget);
    ASSERT_TRUE(PumpUntil([] { return !SizesFindingsPending(); }, 10000));
    EXPECT_NE(LabelText(SizesUi.Columns[2].FindingsText).find("Not a file but a fifo"), std::string::npos);
    // the window draws what it holds and still answers
    PumpFor(300);
    FocusWidget(SizesUi.Window);
    SendXdotoolKeys("Escape");
    EXPECT_TRUE(PumpUntil(SizesWindowGone, 5000));
    CloseApp();
}

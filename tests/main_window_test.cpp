// The main window in a real X server: layout, hints, events from the user and from the program.
#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/widgets/widget_ops.h"
#include "list/icon_selection.h"
#include "gui_fixture.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

namespace {

// As the program would press its own toggle: muted, like its other changes.
void SetToggleActiveMuted(GtkWidget* toggle, bool active)
{
    EventMute mute;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), active);
}

struct MainWindowTest : ::testing::Test {
    TempTree Tree;
    void SetUp() override
    {
        Tree.File("32x32/apps/a.png", MakePng(32, 32));
        Tree.File("32x32/b.png", MakePng(32, 32));
        OpenAppOn(Tree.Root);
    }
    void TearDown() override { CloseApp(); }
};

struct Box { GtkWidget** widget; int x, y, width, height; };

// gtkAlone: the layout is GTK's own first one, waited for without the dispatcher, so that
// on a busy machine the start-up fill's tick stays queued; otherwise the dispatcher's
// relayout is waited for.
void ExpectBox(GtkWidget* widget, int x, int y, int width, int height, const char* name, bool gtkAlone = false)
{
    auto sized = [&] { return widget->allocation.width == width && widget->allocation.height == height; };
    if (gtkAlone) {
        gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
        while (!sized() && g_get_monotonic_time() < deadline)
            ProcessGtk(10);
    } else {
        PumpUntil(sized, 3000);
    }
    EXPECT_EQ(widget->allocation.x, x) << name;
    EXPECT_EQ(widget->allocation.y, y) << name;
    EXPECT_EQ(widget->allocation.width, width) << name;
    EXPECT_EQ(widget->allocation.height, height) << name;
}

std::string Tooltip(GtkWidget* widget)
{
    gchar* text = gtk_widget_get_tooltip_text(widget);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

std::string IconTooltip(GtkWidget* entry, GtkEntryIconPosition icon)
{
    gchar* text = gtk_entry_get_icon_tooltip_text(GTK_ENTRY(entry), icon);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

bool QueueHas(intptr_t source, WidgetEventType type)
{
    for (const AppEvent& event : EventQueue)
        if (event.Kind == EventKind::WidgetEvent && event.Source == source && event.Type == type)
            return true;
    return false;
}

} // namespace

TEST_F(MainWindowTest, StartsWithEveryWidgetInPlace)
{
    // the walk ran before the loop: nothing has been dispatched yet
    EXPECT_EQ(App.IconEntries.size(), 2u);
    EXPECT_EQ(App.BaseFolder, Tree.Root);
    EXPECT_EQ(App.SizeFolder, "32x32/");

    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Ui.MainWindow)), "Glimmerbox");
    int x = 0;
    int y = 0;
    // the window manager places the window a moment after it is mapped; GTK alone meanwhile,
    // so that on a busy machine the start-up fill's tick stays queued
    gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
    gtk_window_get_position(GTK_WINDOW(Ui.MainWindow), &x, &y);
    while ((x != 200 || y != 200) && g_get_monotonic_time() < deadline) {
        ProcessGtk(10);
        gtk_window_get_position(GTK_WINDOW(Ui.MainWindow), &x, &y);
    }
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(Ui.MainWindow->allocation.width, 800);
    EXPECT_EQ(Ui.MainWindow->allocation.height, 600);

    const Box boxes[] = {
        {&Ui.PathLabel, 8, 10, 70, 20},     {&Ui.PathEntry, 80, 5, 350, 25},
        {&Ui.SearchEntry, 600, 5, 135, 25}, {&Ui.SizeLabel, 428, 10, 40, 20},
        {&Ui.SizeComboBox, 470, 3, 100, 28}, {&Ui.LinkToggle, 571, 3, 28, 28},
        {&Ui.HelpButton, 737, 3, 28, 28},   {&Ui.AboutButton, 767, 3, 28, 28},
        {&Ui.IconListScroll, 5, 35, 790, 535},
    };
    for (const Box& box : boxes)
        ExpectBox(*box.widget, box.x, box.y, box.width, box.height, gtk_widget_get_name(*box.widget), true);

    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Ui.PathLabel)), "Image-Path: ");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Ui.SizeLabel)), "-Size: ");
    EXPECT_EQ(EntryText(Ui.PathEntry), "path");
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(Ui.PathEntry)));
    EXPECT_EQ(EntryText(Ui.SearchEntry), "search");
    EXPECT_EQ(StatusText(), "Wait - search icon ...");
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo)), -1);
    EXPECT_EQ(IconRowCount(), 0);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Ui.LinkToggle)));
    EXPECT_FALSE(gtk_widget_get_sensitive(Ui.SelectLinkTargetItem));
    EXPECT_TRUE(gtk_widget_get_sensitive(Ui.PathToClipboardItem));
    EXPECT_TRUE(WindowTimerRunning(StartupFillTimer));

    EXPECT_EQ(Tooltip(Ui.PathEntry), "Choose the main-path for icons with the 'folder'-icon'.");
    EXPECT_EQ(Tooltip(Ui.SizeComboBox), "Choose the sub- or size-folder. All icons in the subfolders will be listed.");
    EXPECT_EQ(Tooltip(Ui.LinkToggle), "On 'pushed' symbolic links are shown too.");
    EXPECT_EQ(IconTooltip(Ui.SearchEntry, GTK_ENTRY_ICON_PRIMARY), "Find next item");
    EXPECT_EQ(IconTooltip(Ui.SearchEntry, GTK_ENTRY_ICON_SECONDARY), "Delete 'search'-term");
    EXPECT_STREQ(gtk_entry_get_icon_stock(GTK_ENTRY(Ui.PathEntry), GTK_ENTRY_ICON_SECONDARY), GTK_STOCK_OPEN);
    EXPECT_EQ(gtk_entry_get_icon_stock(GTK_ENTRY(Ui.PathEntry), GTK_ENTRY_ICON_PRIMARY), nullptr);

    for (GtkWidget* button : {Ui.LinkToggle, Ui.HelpButton, Ui.AboutButton}) {
        GtkWidget* image = gtk_button_get_image(GTK_BUTTON(button));
        ASSERT_TRUE(GTK_IS_IMAGE(image));
        GdkPixbuf* picture = gtk_image_get_pixbuf(GTK_IMAGE(image));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(gdk_pixbuf_get_width(picture), 16);
        EXPECT_EQ(gdk_pixbuf_get_height(picture), 16);
    }
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(Ui.HelpButton)), "Help");
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(Ui.AboutButton)), "About");
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(Ui.LinkToggle)), "Show symbolic links");

    GtkTreeView* view = GTK_TREE_VIEW(Ui.IconList);
    const char* titles[] = {"Icon", "Path", "Link to"};
    for (int i = 0; i < 3; ++i) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(view, i);
        EXPECT_STREQ(gtk_tree_view_column_get_title(column), titles[i]);
        EXPECT_EQ(gtk_tree_view_column_get_resizable(column), i == 2);
        EXPECT_EQ(gtk_tree_view_column_get_sizing(column),
                  i == 2 ? GTK_TREE_VIEW_COLUMN_FIXED : GTK_TREE_VIEW_COLUMN_AUTOSIZE);
    }
    EXPECT_EQ(gtk_tree_view_get_column(view, 3), nullptr);
    EXPECT_FALSE(gtk_tree_view_get_enable_search(view));
    EXPECT_TRUE(gtk_tree_view_get_headers_visible(view));
}

TEST_F(MainWindowTest, FollowsTheWindowSizeAndHoldsItsMinimum)
{
    gtk_window_resize(GTK_WINDOW(Ui.MainWindow), 1000, 700);
    PumpUntil([] { return Ui.IconListScroll->allocation.width == 990; });
    ExpectBox(Ui.IconListScroll, 5, 35, 990, 635, "IconList");
    ExpectBox(Ui.HelpButton, 937, 3, 28, 28, "HelpButton");
    ExpectBox(Ui.AboutButton, 967, 3, 28, 28, "AboutButton");
    ExpectBox(Ui.SearchEntry, 600, 5, 135, 25, "SearchEntry");
    ExpectBox(Ui.PathEntry, 80, 5, 350, 25, "PathEntry");

    gtk_window_resize(GTK_WINDOW(Ui.MainWindow), 400, 100);
    PumpFor(300);
    EXPECT_GE(Ui.MainWindow->allocation.width, 800);
    EXPECT_GE(Ui.MainWindow->allocation.height, 300);
    EXPECT_GE(Ui.HelpButton->allocation.x, 737);

    // the window manager is told: border, resize handles, title, menu and minimise button;
    // move, resize, minimise and close; no maximise
    EXPECT_EQ(XProperty(Ui.MainWindow, "_MOTIF_WM_HINTS"), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x2e, 0x3e, 0x0, 0x0\n");
}

TEST_F(MainWindowTest, OnlyTheUsersChangesRaiseEvents)
{
    ASSERT_TRUE(WaitForIconCount());
    ProcessGtk(50);
    EventQueue.clear();

    SetEntryTextMuted(Ui.SearchEntry, "typed by the program");
    SetToggleActiveMuted(Ui.LinkToggle, false);
    SetToggleActiveMuted(Ui.LinkToggle, true);
    SetComboActiveMuted(Ui.SizeCombo, 0);
    SelectIconListRowMuted(1);
    ProcessGtk(50);
    EXPECT_FALSE(QueueHas(SearchEntryId, WidgetEventType::Change));
    EXPECT_FALSE(QueueHas(LinkToggleId, WidgetEventType::Click));
    EXPECT_FALSE(QueueHas(SizeComboId, WidgetEventType::Change));
    EXPECT_FALSE(QueueHas(IconListId, WidgetEventType::Change));

    SetEntryTextMuted(Ui.SearchEntry, "");
    TypeText(Ui.SearchEntry, "x");
    ClickWidget(Ui.LinkToggle, 14, 14);
    ClickWidget(Ui.IconList, 100, 40);
    ProcessGtk(200);
    EXPECT_TRUE(QueueHas(SearchEntryId, WidgetEventType::Change));
    EXPECT_TRUE(QueueHas(LinkToggleId, WidgetEventType::Click));
    EXPECT_TRUE(QueueHas(IconListId, WidgetEventType::Click));
    EXPECT_EQ(EntryText(Ui.SearchEntry), "x");

    // the user's toggle click leads to the waiting text and one rescan
    PumpUntil([] { return StatusText() == "Wait - update iconfiles ..."; }, 3000);
    EXPECT_TRUE(WaitForIconCount());
}

TEST_F(MainWindowTest, ClearIconEmptiesTheSearchWithAnyButton)
{
    ASSERT_TRUE(WaitForIconCount());
    SelectIconListRowMuted(1);
    for (int button : {1, 2, 3}) {
        SetEntryTextMuted(Ui.SearchEntry, "some text");
        gtk_widget_grab_focus(Ui.PathEntry);
        ClickEntryIcon(Ui.SearchEntry, GTK_ENTRY_ICON_SECONDARY, button);
        EXPECT_TRUE(PumpUntil([] { return EntryText(Ui.SearchEntry).empty(); }, 3000)) << "button " << button;
        EXPECT_TRUE(PumpUntil([] { return gtk_widget_has_focus(Ui.SearchEntry) != FALSE; }, 3000));
        EXPECT_EQ(SelectedIconRow(), 1) << "the selection stays";
    }
}

TEST(MainWindowProcess, ClosingEndsWithStatusZeroAndPrintsNothing)
{
    std::string output = RunCommand(
        // the close goes through the window manager, so it is asked for only once the window
        // is managed; a slow start (the sanitizer build on a busy machine) must not lose it
        "out=$(mktemp); timeout 120 " GLIMMER_BINARY " >\"$out\" 2>&1 & pid=$!; "
        "for i in $(seq 1200); do wmctrl -l 2>/dev/null | grep -q ' Glimmerbox$' && break; sleep 0.05; done; "
        "wmctrl -c Glimmerbox; wait $pid; echo \"status=$?\"; cat \"$out\"; rm -f \"$out\"");
    EXPECT_EQ(output, "status=0\n");
}

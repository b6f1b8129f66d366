// The icon list and the size drop-down in a real window: rows, rescans, base folders.
#include "app/core/app_state.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "app/widgets/widget_ops.h"
#include "gui_fixture.h"
#include "icon_row_reader.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "list/fill_findings.h"
#include "sanitizer_build.h"
#include "scan/size_combo.h"
#include "temp_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct IconListTest : ::testing::Test {
    TempTree Tree;
    void TearDown() override { CloseApp(); }
};

struct Row {
    std::string name, path, link, colour;
    int width = 0, height = 0;   // 0 without a picture
};

Row RowAt(int index)
{
    IconRowRead read = ReadIconRow(GTK_TREE_MODEL(Ui.IconStore), index);
    return {read.Name, read.Path, read.Link, read.Colour, read.Width, read.Height};
}

std::vector<std::string> RowNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < IconRowCount(); ++i)
        names.push_back(RowText(i, IconNameColumn));
    return names;
}

// Picks an item of the drop-down as a user does with the keyboard: the arrow keys on the
// focused drop-down move its active item.
void PickComboItemByKeys(int steps)
{
    gtk_widget_grab_focus(Ui.SizeCombo);
    for (int i = 0; i < abs(steps); ++i)
        PressKey(Ui.SizeCombo, steps > 0 ? GDK_Down : GDK_Up);
    ProcessGtk(50);
}

// The waiting text first, then the count of the rescan.
bool WaitForRescan()
{
    return PumpUntil([] { return StatusText() == "Wait - update iconfiles ..."; }, 3000) && WaitForIconCount();
}

// The text the renderer of a column draws for a row: shows whether it is text or markup.
std::string RenderedText(int row, int columnIndex)
{
    GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(Ui.IconList), columnIndex);
    GtkTreeIter iter;
    gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(Ui.IconStore), &iter, nullptr, row);
    gtk_tree_view_column_cell_set_cell_data(column, GTK_TREE_MODEL(Ui.IconStore), &iter, FALSE, FALSE);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    std::string text;
    for (GList* cell = cells; cell; cell = cell->next) {
        if (!GTK_IS_CELL_RENDERER_TEXT(cell->data))
            continue;
        gchar* value = nullptr;
        g_object_get(cell->data, "text", &value, nullptr);
        text = value ? value : "";
        g_free(value);
    }
    g_list_free(cells);
    return text;
}

} // namespace

TEST_F(IconListTest, RowsShowPicturesNamesFoldersAndLinks)
{
    Tree.File("32x32/apps/accept.png", MakePng(32, 32));
    Tree.File("32x32/big.png", MakePng(256, 256));
    Tree.File("32x32/broken.png", "no picture here");
    Tree.File("32x32/actions/b.png", MakePng(22, 22));
    Tree.Link("32x32/apps/a-link.png", "../actions/b.png");
    Tree.File("32x32/<b>x.png", MakePng(16, 16));
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());

    EXPECT_EQ(StatusText(), "Icons: 6");
    EXPECT_EQ(EntryText(Ui.PathEntry), Tree.Root);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"<b>x.png", "a-link.png", "accept.png", "b.png", "big.png",
                                                    "broken.png"}));
    const std::string folder = Tree.Root + "32x32/";
    Row link = RowAt(1);
    EXPECT_EQ(link.path, folder + "apps/");
    EXPECT_EQ(link.link, "../actions/b.png") << "a link is a link from the first fill";
    EXPECT_EQ(link.colour, LinkTextColour);
    EXPECT_EQ(link.width, 22);
    Row plain = RowAt(2);
    EXPECT_EQ(plain.link, "");
    EXPECT_EQ(plain.colour, "");
    EXPECT_EQ(plain.width, 32);
    Row big = RowAt(4);
    EXPECT_EQ(big.width, 256);
    EXPECT_EQ(big.height, 256);
    Row broken = RowAt(5);
    EXPECT_EQ(broken.width, 0);
    EXPECT_EQ(broken.path, folder);
    EXPECT_EQ(RenderedText(0, 0), "<b>x.png");

    // a 256 x 256 picture makes its row at least that tall
    GtkTreePath* path = gtk_tree_path_new_from_indices(4, -1);
    GdkRectangle area = {};
    PumpUntil([&] {
        gtk_tree_view_get_background_area(GTK_TREE_VIEW(Ui.IconList), path, nullptr, &area);
        return area.height >= 256;
    }, 3000);
    gtk_tree_path_free(path);
    EXPECT_GE(area.height, 256);
}

TEST_F(IconListTest, PickingASizeOrTheToggleRescansAfterTheWaitingText)
{
    Tree.File("16x16/one.png", MakePng(16, 16));
    Tree.File("32x32/a.png", MakePng(32, 32));
    Tree.File("32x32/b.png", MakePng(32, 32));
    Tree.Link("32x32/c.png", "a.png");
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"16x16", "32x32"}));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo)), 1);
    EXPECT_EQ(StatusText(), "Icons: 3");

    PickComboItemByKeys(-1);
    ASSERT_TRUE(WaitForRescan());
    EXPECT_EQ(App.SizeFolder, "16x16/");
    EXPECT_EQ(RowNames(), std::vector<std::string>{"one.png"});

    PickComboItemByKeys(1);
    ASSERT_TRUE(WaitForRescan());
    EXPECT_EQ(StatusText(), "Icons: 3");

    ClickWidget(Ui.LinkToggle, 14, 14);
    ASSERT_TRUE(WaitForRescan());
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Ui.LinkToggle)));
    EXPECT_EQ(StatusText(), "Icons: 2");
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"a.png", "b.png"}));
}

// The reading starts while the waiting text shows; what changes before the tick shows as it
// is at the tick, the same for the start-up fill and for a rescan.
TEST_F(IconListTest, FilesThatChangeDuringTheTimerShowAsTheyAreAtTheTick)
{
    struct Change {
        const char* name;
        std::function<void(TempTree&, const std::string&)> make;   // folder ends with '/'
        int width;                                                 // at the tick; 0: no picture
        const char* link;
    };
    const Change changes[] = {
        {"grown.png", [](TempTree& tree, const std::string& folder) { tree.File(folder + "grown.png", MakePng(48, 48)); }, 48, ""},
        {"emptied.png", [](TempTree& tree, const std::string& folder) { tree.File(folder + "emptied.png", "no picture now"); }, 0, ""},
        {"gone.png", [](TempTree& tree, const std::string& folder) { unlink((tree / folder + "gone.png").c_str()); }, 0, ""},
        {"fifo.png", [](TempTree& tree, const std::string& folder) {
             unlink((tree / folder + "fifo.png").c_str());
             tree.Fifo(folder + "fifo.png");
         }, 0, ""},
        {"sparse.png", [](TempTree& tree, const std::string& folder) {
             tree.File(folder + "sparse.png");   // 8 GiB of holes in place of the picture
             ASSERT_EQ(truncate((tree / folder + "sparse.png").c_str(), off_t{8} << 30), 0);
         }, 0, ""},
        {"moved-link.png", [](TempTree& tree, const std::string& folder) {
             unlink((tree / folder + "moved-link.png").c_str());
             tree.Link(folder + "moved-link.png", "grown.png");
         }, 48, "grown.png"},
    };
    for (const char* size : {"32x32/", "16x16/"}) {
        for (const Change& change : changes)
            Tree.File(size + std::string(change.name), MakePng(16, 16));
        std::string folder = size;
        Tree.Link(folder + "moved-link.png", "emptied.png");
    }
    OpenAppOn(Tree.Root);
    // the start-up walk has listed the files and their reading has begun; GTK alone runs
    // a while, so that on most machines the files are read before they change (either way
    // the rows must show them as they are at the tick, which stays queued meanwhile)
    ProcessGtk(150);
    for (const Change& change : changes)
        change.make(Tree, "32x32/");
    ASSERT_TRUE(WaitForIconCount());
    for (const char* size : {"32x32/", "16x16/"}) {
        SCOPED_TRACE(size);
        if (std::string(size) == "16x16/") {
            // the pick is dispatched and the rescan's walk and reading start; the tick is not
            gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), 0);
            ASSERT_TRUE(PumpUntil([] { return StatusText() == "Wait - update iconfiles ..."; }));
            for (const Change& change : changes)
                change.make(Tree, size);
            Tree.File(std::string(size) + "new.png", MakePng(24, 24));
            ASSERT_TRUE(WaitForIconCount());
            std::vector<std::string> names = RowNames();
            EXPECT_NE(std::find(names.begin(), names.end(), "new.png"), names.end()) << "a file added during the timer";
        }
        std::vector<std::string> names = RowNames();
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            auto at = std::find(names.begin(), names.end(), change.name);
            // the start-up walk ran before the timer, so a file removed since keeps its row
            // (without a picture); a rescan lists the folder as it is at the tick
            if (std::string(size) == "16x16/" && std::string(change.name) == "gone.png") {
                EXPECT_EQ(at, names.end());
                continue;
            }
            ASSERT_NE(at, names.end());
            Row row = RowAt(static_cast<int>(at - names.begin()));
            EXPECT_EQ(row.width, change.width);
            EXPECT_EQ(row.link, change.link);
        }
    }
}

TEST_F(IconListTest, PicksLessThanATimerApartRescanOnce)
{
    Tree.File("16x16/only-in-16.png", MakePng(16, 16));
    Tree.File("22x22/only-in-22.png", MakePng(22, 22));
    Tree.File("32x32/a.png", MakePng(32, 32));
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());

    // a fill writes its rows into a store of its own: every row written into any store
    std::set<std::string> inserted;
    auto onRow = +[](GSignalInvocationHint*, guint, const GValue* values, gpointer names) -> gboolean {
        GtkTreeModel* model = GTK_TREE_MODEL(g_value_get_object(&values[0]));
        GtkTreeIter* iter = static_cast<GtkTreeIter*>(g_value_get_boxed(&values[2]));
        gchar* name = nullptr;
        gtk_tree_model_get(model, iter, IconNameColumn, &name, -1);
        static_cast<std::set<std::string>*>(names)->insert(name ? name : "");
        g_free(name);
        return TRUE;
    };
    guint rowInserted = g_signal_lookup("row-inserted", GTK_TYPE_TREE_MODEL);
    gulong hook = g_signal_add_emission_hook(rowInserted, 0, onRow, &inserted, nullptr);
    // two picks in a row, without the loop running in between: the handler queues both
    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), 1);
    ASSERT_TRUE(WaitForRescan());
    g_signal_remove_emission_hook(rowInserted, hook);
    EXPECT_EQ(inserted, std::set<std::string>{"only-in-22.png"}) << "the first pick was never walked";
    EXPECT_EQ(App.SizeFolder, "22x22/");
    EXPECT_EQ(RowNames(), std::vector<std::string>{"only-in-22.png"});
}

TEST_F(IconListTest, StartUpFallsBackToTheFirstSizeAndListsIt)
{
    Tree.File("16x16/small.png", MakePng(16, 16));
    Tree.File("48x48/large.png", MakePng(48, 48));
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo)), 0);
    EXPECT_EQ(App.SizeFolder, "16x16/");
    EXPECT_EQ(RowNames(), std::vector<std::string>{"small.png"});
    EXPECT_EQ(StatusText(), "Icons: 1");
}

TEST_F(IconListTest, AnEmptyOrMissingSizeFolderGivesNoRows)
{
    Tree.Folder("32x32/empty");
    Tree.File("32x32/readme.txt", "text");
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());
    EXPECT_EQ(StatusText(), "Icons: 0");

    CloseApp();
    OpenAppOn(Tree / "missing/");
    ASSERT_TRUE(WaitForIconCount());
    EXPECT_EQ(StatusText(), "Icons: 0");
    EXPECT_TRUE(ComboItems().empty());
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo)), -1);
}

namespace {

std::string ChooserAnswer;

// Answers the folder chooser once it is up and, for an answer, once it has taken it: the
// chooser reads folders in the background, and a response before that loses the answer.
gboolean AnswerFolderChooser(gpointer)
{
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            dialog = GTK_WIDGET(w->data);
    g_list_free(windows);
    if (!dialog)
        return TRUE;
    if (ChooserAnswer.empty()) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return FALSE;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gchar* taken = gtk_file_chooser_get_filename(chooser);
    bool ready = taken && ChooserAnswer == taken;
    g_free(taken);
    if (!ready) {
        // the chooser takes a name only once it has loaded the folder, and asking again starts
        // that load afresh: so it is asked at the first look and then only once a second, or on
        // a slow machine the load would never end
        gpointer polls = g_object_get_data(G_OBJECT(dialog), "glimmer-polls");
        int count = GPOINTER_TO_INT(polls);
        if (count % 20 == 0) {
            gtk_file_chooser_set_filename(chooser, ChooserAnswer.c_str());
            gtk_file_chooser_select_filename(chooser, ChooserAnswer.c_str());
        }
        g_object_set_data(G_OBJECT(dialog), "glimmer-polls", GINT_TO_POINTER(count + 1));
        return TRUE;
    }
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    return FALSE;
}

// GTK alone, without the dispatcher, until done() holds or three seconds pass.
bool ProcessGtkUntil(const std::function<bool()>& done)
{
    gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < deadline)
        ProcessGtk(5);
    return done();
}

} // namespace

TEST_F(IconListTest, ANewBaseFolderEmptiesTheListAndTheSelection)
{
    Tree.File("base/32x32/a.png", MakePng(32, 32));
    Tree.Folder("other/22x22");
    Tree.Folder("other/scalable");
    OpenAppOn(Tree / "base/");
    ASSERT_TRUE(WaitForIconCount());
    ASSERT_EQ(IconRowCount(), 1);

    ChooserAnswer = "";
    g_timeout_add(50, AnswerFolderChooser, nullptr);
    ClickEntryIcon(Ui.PathEntry, GTK_ENTRY_ICON_SECONDARY);
    PumpFor(300);
    EXPECT_EQ(App.BaseFolder, Tree / "base/") << "a cancelled chooser changes nothing";
    EXPECT_EQ(IconRowCount(), 1);

    // a chooser that a busy machine closes before it has taken its answer is opened again,
    // as a user would; what is tested is what the program does with the answer
    ChooserAnswer = Tree / "other";
    bool changed = false;
    for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
        guint poller = g_timeout_add(50, AnswerFolderChooser, nullptr);
        ClickEntryIcon(Ui.PathEntry, GTK_ENTRY_ICON_SECONDARY, 3);
        changed = PumpUntil([&] { return App.BaseFolder == Tree / "other/"; }, 15000);
        // the poller ends by itself once it has answered a chooser
        if (GSource* source = g_main_context_find_source_by_id(nullptr, poller))
            g_source_destroy(source);
    }
    ASSERT_TRUE(changed);
    EXPECT_EQ(EntryText(Ui.PathEntry), Tree / "other/");
    EXPECT_EQ(IconRowCount(), 0);
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"22x22", "scalable"}));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo)), -1);
    // losing the selected item is reported like a pick; the rescan finds nothing selected
    EXPECT_TRUE(PumpUntil([] { return StatusText().empty() && !WindowTimerRunning(RescanTimer); }));
    EXPECT_EQ(App.SizeFolder, "32x32/");
}

TEST_F(IconListTest, ANewBaseFolderBeforeTheStartUpFillCallsThatFillOff)
{
    Tree.File("base/32x32/a.png", MakePng(32, 32));
    Tree.File("base/32x32/b.png", MakePng(32, 32));
    Tree.File("other/22x22/c.png", MakePng(22, 22));
    Tree.Folder("other/scalable");
    OpenAppOn(Tree / "base/");
    ASSERT_EQ(App.IconEntries.size(), 2u) << "the start-up walk has run";

    ChooserAnswer = Tree / "other";
    g_timeout_add(50, AnswerFolderChooser, nullptr);
    // as soon as the window shows: once it has the focus, which it must have for a click
    ASSERT_TRUE(ProcessGtkUntil([] { return gtk_window_has_toplevel_focus(GTK_WINDOW(Ui.MainWindow)) != FALSE; }));
    ClickEntryIcon(Ui.PathEntry, GTK_ENTRY_ICON_SECONDARY);
    ASSERT_TRUE(ProcessGtkUntil([] {
        return std::any_of(EventQueue.begin(), EventQueue.end(), [](const AppEvent& e) {
            return e.Source == reinterpret_cast<intptr_t>(Ui.PathEntry);
        });
    })) << "the click on the folder icon is queued";
    // the click comes within the start-up fill's first period: however slow the machine, a
    // tick that is already waiting goes, and the period begins again behind the click
    StartWindowTimer(StartupFillTimer, 100);

    ASSERT_TRUE(PumpUntil([&] { return App.BaseFolder == Tree / "other/"; }, 30000));
    // the tick of the start-up fill would come at the latest one period after the chooser
    EXPECT_TRUE(PumpUntil([] { return !WindowTimerRunning(StartupFillTimer) && EventQueue.empty(); }, 3000));
    EXPECT_EQ(IconRowCount(), 0) << RowText(0, IconNameColumn);
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(EntryText(Ui.PathEntry), Tree / "other/");
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"22x22", "scalable"}));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo)), -1);

    // the list fills once a size is picked
    PickComboItemByKeys(1);
    ASSERT_TRUE(WaitForRescan());
    EXPECT_EQ(RowNames(), std::vector<std::string>{"c.png"});
    EXPECT_EQ(StatusText(), "Icons: 1");
}

// The start-up shows its rows before their findings are found; the findings come without
// a tooltip asking for them, whether they were found before the tick or after.
TEST_F(IconListTest, TheStartUpFindingsComeWithoutATooltip)
{
    Tree.File("32x32/a.png", MakePng(48, 48));
    Tree.File("32x32/b.png", MakePng(32, 32));
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());
    ASSERT_TRUE(PumpUntil([] { return !FindingsPending(); })) << "the findings were never taken";
    ASSERT_EQ(App.IconFindings.Rows.size(), 2u);
    EXPECT_FALSE(App.IconFindings.Rows[0].empty()) << "a.png is 48x48 in a 32x32 folder";
    EXPECT_TRUE(App.IconFindings.Rows[1].empty());
}

TEST_F(IconListTest, TheStoreAndItsPicturesGoWithTheWindow)
{
    Tree.File("32x32/a.png", MakePng(48, 48));
    OpenAppOn(Tree.Root);
    ASSERT_TRUE(WaitForIconCount());
    ASSERT_TRUE(PumpUntil([] { return !IconPicturesPending(); }));
    gpointer store = Ui.IconStore;
    g_object_add_weak_pointer(G_OBJECT(store), &store);
    EXPECT_GT(IconPictureBytesHeld(), 0u) << "the row in view has its picture";

    CloseApp();
    EXPECT_EQ(store, nullptr) << "the store outlived the window";
    EXPECT_EQ(IconPictureBytesHeld(), 0u) << "the rows' pictures outlived the window";
    if (store)
        g_object_remove_weak_pointer(G_OBJECT(store), &store);
}

namespace {

const char* const EndDuringFillVariable = "GLIMMER_END_DURING_FILL";

// The program's part in a process of its own: the start-up as the program does it, then
// exit() at once, as GDK ends the program when its display goes, while the start-up
// fill's workers read the entries.
void StartAndEnd(const std::string& root)
{
    OpenOnBaseFolder(root);
    std::exit(0);
}

} // namespace

// The process can end through exit() at any moment, and its statics, App's entries among
// them, then go in no set order: the fill's workers are stopped before the entries they
// read go.
TEST_F(IconListTest, TheProcessEndsCleanlyWhileTheStartUpFillReads)
{
    if (const char* root = getenv(EndDuringFillVariable))
        StartAndEnd(root);
    // enough files that the workers have only begun when the process ends
    std::string png = MakePng(16, 16);
    for (int i = 0; i < 3000; ++i)
        Tree.File("32x32/" + std::to_string(i) + ".png", png);

    std::string why;
    EXPECT_TRUE(RunTestInChild("IconListTest.TheProcessEndsCleanlyWhileTheStartUpFillReads", EndDuringFillVariable,
                               Tree.Root, why))
        << why;
}

namespace {

// The width of a column once the list view has sized every row: the same in three looks
// 100 ms apart.
int SteadyColumnWidth(int columnIndex)
{
    GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(Ui.IconList), columnIndex);
    std::vector<int> widths;
    gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
        PumpFor(100);
        widths.push_back(gtk_tree_view_column_get_width(column));
        size_t n = widths.size();
        if (n >= 3 && widths[n - 1] == widths[n - 2] && widths[n - 2] == widths[n - 3])
            break;
    }
    return widths.back();
}

} // namespace

// GTK alone only ever widens an automatically sized column; after each fill the Icon column
// is as wide as its new rows need, the width a first fill of the same rows gives.
TEST_F(IconListTest, TheIconColumnFitsTheRowsOfEachFill)
{
    Tree.File("wide/16x16/a.png", MakePng(16, 16));
    Tree.File("wide/32x32/a.png", MakePng(200, 16));
    Tree.File("wide/48x48/a-name-long-enough-to-take-more-room-than-any-picture-here.png", MakePng(16, 16));
    Tree.File("narrow/32x32/a.png", MakePng(16, 16));
    OpenAppOn(Tree / "narrow/");
    ASSERT_TRUE(WaitForIconCount());
    int firstNarrow = SteadyColumnWidth(0);
    CloseApp();

    OpenAppOn(Tree / "wide/");
    ASSERT_TRUE(WaitForIconCount());
    int wide = SteadyColumnWidth(0);
    EXPECT_GT(wide, firstNarrow + 150);
    PickComboItemByKeys(-1);
    ASSERT_TRUE(WaitForRescan());
    ASSERT_EQ(App.SizeFolder, "16x16/");
    EXPECT_EQ(SteadyColumnWidth(0), firstNarrow) << "after the wide pictures of 32x32";
    PickComboItemByKeys(2);
    ASSERT_TRUE(WaitForRescan());
    ASSERT_EQ(App.SizeFolder, "48x48/");
    int longName = SteadyColumnWidth(0);
    EXPECT_GT(longName, firstNarrow + 150);
    PickComboItemByKeys(-1);
    ASSERT_TRUE(WaitForRescan());
    EXPECT_EQ(SteadyColumnWidth(0), wide) << "the wide pictures again";
    PickComboItemByKeys(-1);
    ASSERT_TRUE(WaitForRescan());
    EXPECT_EQ(SteadyColumnWidth(0), firstNarrow) << "after the long name of 48x48";
}

namespace {

bool ComboPopsUpAList()
{
    gboolean list = FALSE;
    gtk_widget_style_get(Ui.SizeCombo, "appears-as-list", &list, nullptr);
    return list;
}

} // namespace

// A base folder of 20,000 subfolders (3,000 under AddressSanitizer): all of them are items, in their order, and the drop-down
// pops up a list, which GTK fills at once, not a menu built item by item. A base folder of a
// few gets its menu back.
TEST_F(IconListTest, ABaseFolderOfThousandsOfSubfoldersFillsTheDropDownInOrder)
{
#if GLIMMER_ASAN
    // the sanitizer's allocator records a whole stack for each of GTK's many small blocks
    const int count = 3000;
#else
    const int count = 20000;
#endif
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        char name[16];
        // the case alternates, so that only a sort without regard to case gives this order
        snprintf(name, sizeof name, "%c%05d", i % 2 ? 'S' : 's', i);
        expected.push_back(name);
    }
    for (int i = count - 1; i >= 0; --i)
        Tree.Folder("many/" + expected[static_cast<size_t>(i)]);
    Tree.File("many/s00100/a.png", MakePng(16, 16));
    Tree.File("few/16x16/b.png", MakePng(16, 16));
    Tree.Folder("few/32x32");
    OpenAppOn(Tree / "many/");
    ASSERT_TRUE(WaitForIconCount(60000));
    EXPECT_EQ(ComboItems(), expected);
    EXPECT_TRUE(ComboPopsUpAList());
    // no 32x32 among them: the first item is shown, the list is of the missing folder
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo)), 0);

    // a pick reaches the rescan as from the menu
    gtk_combo_box_set_active(GTK_COMBO_BOX(Ui.SizeCombo), 100);
    ASSERT_TRUE(WaitForRescan());
    EXPECT_EQ(App.SizeFolder, "s00100/");
    EXPECT_EQ(RowNames(), std::vector<std::string>{"a.png"});

    // a new base folder: the selected item's loss reaches the dispatcher, as before
    App.BaseFolder = Tree / "few/";
    FillSizeCombo();
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"16x16", "32x32"}));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo)), -1);
    EXPECT_FALSE(ComboPopsUpAList());
    EXPECT_TRUE(PumpUntil([] { return StatusText() == "Wait - update iconfiles ..."; }, 3000));
}

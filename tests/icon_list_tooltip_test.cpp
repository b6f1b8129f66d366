// The icon list's tooltips in a real window: the audit's findings of a row, in words.
#include "list/icon_list_tooltip.h"
#include "app/main_window.h"
#include "gui_fixture.h"
#include "list/fill_findings.h"
#include "list/icon_store.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

namespace {

CheckFinding Finding(FindingKind kind, const char* detail, const char* linkTarget = "")
{
    CheckFinding finding("", kind, detail);
    finding.LinkTarget = linkTarget;
    return finding;
}

CheckFinding Sized(FindingKind kind, int width, int height, long long low = 0, long long high = 0,
                   bool notSquare = false, const char* linkTarget = "")
{
    CheckFinding finding = Finding(kind, "", linkTarget);
    finding.Sides = PictureSides{true, false, notSquare, width, height, low, high};
    return finding;
}

ReturnedSpan Span(long long from, long long to, long long fromScale, long long toScale,
                  std::vector<std::string> returned)
{
    ReturnedSpan span{from, to, fromScale, toScale, {}};
    for (size_t t = 0; t < returned.size(); ++t)
        span.Returned[t] = returned[t];
    return span;
}

CheckFinding Answered(FindingKind kind, std::vector<ReturnedSpan> spans)
{
    CheckFinding finding = Finding(kind, "");
    auto answers = std::make_shared<ToolkitAnswers>();
    answers->Spans = std::move(spans);
    finding.Answers = answers;
    return finding;
}

TEST(IconListTooltipText, NamesEachProblemInWords)
{
    const std::string folder = "/t/32x32/";
    const std::string a = "/t/32x32/a/x.png", b = "/t/32x32/b/x.png", own = "/t/32x32/apps/x.svg";
    struct Case { CheckFinding finding; const char* text; };
    const Case cases[] = {
        {Finding(FindingKind::DanglingLink, "../nowhere/none.png"), "Dangling link: ../nowhere/none.png does not exist"},
        {Finding(FindingKind::LinkLoop, "b.png"), "Link loop: b.png never leads to a file"},
        {Finding(FindingKind::LinkOutside, "/etc/x.png"), "Link leads outside the listed folder: /etc/x.png"},
        {Finding(FindingKind::SpecialFile, "fifo"), "Not a file but a fifo"},
        {Finding(FindingKind::NotPng, "no PNG signature"), "Not a PNG file: no PNG signature"},
        {Finding(FindingKind::Damaged, "bad CRC in IDAT"), "Damaged PNG: bad CRC in IDAT"},
        {Sized(FindingKind::TooLarge, 5000, 300), "Picture is 5000 \u00D7 300, larger than 4096 \u00D7 4096"},
        {Sized(FindingKind::SizeMismatch, 24, 24, 32, 32), "Picture is 24 \u00D7 24 in a 32 \u00D7 32 folder"},
        {Finding(FindingKind::Duplicate, "/t/32x32/apps/edit-copy.png"), "Same bytes as \u2026/apps/edit-copy.png"},
        {Finding(FindingKind::Duplicate, "/elsewhere/a\nb.png"), "Same bytes as /elsewhere/a\u240Ab.png"},
        {Sized(FindingKind::SizeMismatch, 40, 40, 14, 18, false, "../../48x48/a.png"),
         "Picture is 40 \u00D7 40 in a folder of 14 \u00D7 14 to 18 \u00D7 18, through the link to ../../48x48/a.png"},
        {Finding(FindingKind::NotPng, "a link saved as a text file: ../../16x16/apps/a.png"),
         "Not a PNG file but a link saved as a text file: ../../16x16/apps/a.png"},
        {Finding(FindingKind::BadName, "a space: gtk-update-icon-cache refuses it and writes no cache for the whole theme"),
         "Name that icon lookup and its cache cannot take: a space: gtk-update-icon-cache refuses it and writes no "
         "cache for the whole theme"},
        {Sized(FindingKind::SizeMismatch, 24, 22, 20, 24, true), "Picture is 24 \u00D7 22, not square"},
        {Finding(FindingKind::StaleCache, "/t is newer than the cache, so lookup ignores the cache"),
         "Icon cache out of date: /t is newer than the cache, so lookup ignores the cache"},
        {Answered(FindingKind::Shadowed, {Span(16, 24, 1, 3, {a, b, a, b, b})}),
         "Never shown: GTK 2 and GTK 4 show \u2026/a/x.png, GTK 3 and Qt show \u2026/b/x.png instead at 16 to 24 "
         "(scale 1 to 3)"},
        {Answered(FindingKind::Shadowed, {Span(32, 32, 1, 1, {a, a, a, a, "/t/32x32/a; b/x.png"}),
                                          Span(16, 16, 2, 2, {"", b, b, b, b})}),
         "Never shown: GTK and Qt 5 show \u2026/a/x.png, Qt 6 shows \u2026/a; b/x.png instead at 32 (scale 1); "
         "GTK 3, GTK 4 and Qt show \u2026/b/x.png instead at 16 (scale 2)"},
        {Answered(FindingKind::Clash, {Span(16, 16, 1, 1, {own, b, own, b, b})}),
         "Shown by GTK 2 and GTK 4 only: GTK 3 and Qt show \u2026/b/x.png instead at 16 (scale 1)"},
        {Finding(FindingKind::RasterInScalable, "PNG in a Scalable folder"),
         "PNG picture in a folder that index.theme declares Scalable"},
        {Finding(FindingKind::Unreadable, "Permission denied"), "Cannot be read: Permission denied"},
        {Finding(FindingKind::Unreadable, "Permission denied", "../b.png"),
         "Cannot be read: Permission denied, through the link to ../b.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowProblemsText({c.finding}, folder, "/t/32x32/apps/x.png"), c.text);
    EXPECT_EQ(RowProblemsText({}, folder, "/t/32x32/apps/x.png"), "");
}

struct IconListTooltipTest : ::testing::Test {
    TempTree Tree;
    void TearDown() override { CloseApp(); }
};

void FindLabel(GtkWidget* widget, gpointer text)
{
    if (GTK_IS_LABEL(widget))
        *static_cast<std::string*>(text) = gtk_label_get_text(GTK_LABEL(widget));
    else if (GTK_IS_CONTAINER(widget))
        gtk_container_foreach(GTK_CONTAINER(widget), FindLabel, text);
}

// The text of the tooltip window GTK shows, "" while none is shown.
std::string ShownTooltip()
{
    std::string text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (gtk_widget_get_mapped(window) && g_strcmp0(gtk_widget_get_name(window), "gtk-tooltip") == 0)
            FindLabel(window, &text);
    }
    g_list_free(windows);
    return text;
}

// The rows' findings are looked for beside the list once it shows its rows; until they are
// found a row has no tooltip, and GTK asks again only when the pointer moves.
bool WaitForIconCountAndFindings()
{
    return WaitForIconCount() && PumpUntil([] { return !FindingsPending(); }, 30000);
}

void MovePointerTo(GdkWindow* window, int x, int y)
{
    int originX = 0, originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    gdk_display_warp_pointer(gdk_display_get_default(), gdk_screen_get_default(), originX + x, originY + y);
    gdk_display_sync(gdk_display_get_default());
}

// Moves away from the list until no tooltip is shown, then onto the middle of the row,
// and waits for a tooltip: its text, or "" when none comes within waitMs.
std::string TooltipOfRow(int row, int waitMs)
{
    MovePointerTo(Ui.StatusLine->window, 5, 5);
    PumpUntil([] { return ShownTooltip().empty(); }, 2000);
    // the view measures its rows when GTK is idle; until then their areas are guesses
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    GtkTreeView* view = GTK_TREE_VIEW(Ui.IconList);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(view, path, gtk_tree_view_get_column(view, 1), &area);
    gtk_tree_path_free(path);
    // into the row's window, then a step within it: crossing into a window is no motion
    GdkWindow* rows = gtk_tree_view_get_bin_window(view);
    MovePointerTo(rows, area.x + area.width / 2, area.y + area.height / 2);
    ProcessGtk(10);
    MovePointerTo(rows, area.x + area.width / 2 + 1, area.y + area.height / 2);
    std::string text;
    PumpUntil([&] { return !(text = ShownTooltip()).empty(); }, waitMs);
    return text;
}

TEST_F(IconListTooltipTest, RowsWithProblemsSayWhichAndOthersHaveNone)
{
    std::string good = MakePng(32, 32);
    Tree.File("32x32/apps/a.png", good);
    Tree.Link("32x32/apps/dangling.png", "../nowhere/none.png");
    Tree.File("32x32/apps/small.png", MakePng(24, 24));
    Tree.File("outside/small.png", MakePng(24, 24));
    Tree.Link("32x32/apps/twice.png", Tree / "outside/small.png");
    Tree.File("32x32/apps/zcopy.png", good);
    OpenAppOn(Tree.Root);
    g_object_set(gtk_widget_get_settings(Ui.MainWindow), "gtk-tooltip-timeout", 20, nullptr);
    ASSERT_TRUE(WaitForIconCountAndFindings());
    ASSERT_EQ(IconRowCount(), 5);
    ASSERT_EQ(RowText(3, IconNameColumn), "twice.png");

    EXPECT_EQ(TooltipOfRow(1, 5000), "Dangling link: ../nowhere/none.png does not exist");
    EXPECT_EQ(TooltipOfRow(2, 5000), "Picture is 24 \u00D7 24 in a 32 \u00D7 32 folder");
    EXPECT_EQ(TooltipOfRow(3, 5000), "Link leads outside the listed folder: " + Tree.Root +
                                         "outside/small.png\nPicture is 24 \u00D7 24 in a 32 \u00D7 32 folder, "
                                         "through the link to " + Tree.Root + "outside/small.png");
    EXPECT_EQ(TooltipOfRow(4, 5000), "Same bytes as \u2026/apps/a.png");
    // 20 ms is the delay asked for; far more than that passes without a tooltip
    EXPECT_EQ(TooltipOfRow(0, 500), "");
}

// Rows of a theme: the theme's index lies above the listed size folder, as when the base
// folder is the theme's own.
TEST_F(IconListTooltipTest, RowsOfAThemeSayWhatLookupMakesOfThem)
{
    Tree.File("index.theme", "[Icon Theme]\nDirectories=32x32/apps,32x32/places,32x32/vector\n"
                             "[32x32/apps]\nSize=32\nType=Fixed\n[32x32/places]\nSize=32\nType=Fixed\n"
                             "[32x32/vector]\nSize=32\nType=Scalable\nMinSize=16\nMaxSize=256\n");
    Tree.File("32x32/apps/b.png", MakePng(32, 32));
    Tree.File("32x32/places/b.png", MakeCheckerPng(32, 0));
    Tree.File("32x32/apps/c (copy).png", MakeCheckerPng(32, 1));
    Tree.File("32x32/vector/d.png", MakeCheckerPng(64, 0));
    OpenAppOn(Tree.Root);
    g_object_set(gtk_widget_get_settings(Ui.MainWindow), "gtk-tooltip-timeout", 20, nullptr);
    ASSERT_TRUE(WaitForIconCountAndFindings());
    ASSERT_EQ(IconRowCount(), 4);
    int places = RowText(0, IconPathColumn).find("places") != std::string::npos ? 0 : 1;
    // GTK 2 and GTK 4 take the first of equal folders, GTK 3 the last, Qt the last by name
    EXPECT_EQ(TooltipOfRow(places, 5000),
              "Shown by GTK 3 and Qt only: GTK 2 and GTK 4 show \u2026/apps/b.png instead at 32 (scale 1); shown by "
              "GTK 3 and Qt only: GTK 4 shows \u2026/apps/b.png instead at 16 (scale 2)");
    EXPECT_EQ(TooltipOfRow(1 - places, 5000),
              "Shown by GTK 2 and GTK 4 only: GTK 3 and Qt show \u2026/places/b.png instead at 32 (scale 1); shown by "
              "GTK 4 only: GTK 3 and Qt show \u2026/places/b.png instead at 16 (scale 2)");
    EXPECT_EQ(TooltipOfRow(2, 5000), "Name that icon lookup and its cache cannot take: a space: "
                                     "gtk-update-icon-cache refuses it and writes no cache for the whole theme");
    EXPECT_EQ(TooltipOfRow(3, 5000), "PNG picture in a folder that index.theme declares Scalable");
}

} // namespace

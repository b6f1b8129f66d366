// Tests of the icon rows: texts, raw bytes, link colour and pictures, without a display.
#include "icon_row_reader.h"
#include "list/icon_rows.h"
#include "png/core/png_decode.h"
#include "reference_look.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string TestData = GLIMMER_TESTDATA;
// Three bytes in UTF-8. The shown text has them in place of a byte that is not UTF-8:
// "caf\xe9.png" is shown as "caf", these three, ".png".
const std::string Replacement = "\xEF\xBF\xBD"; // U+FFFD

// What IconRowRead tells of a row, together with its pixels. Picture is a plain pointer that
// nothing here unrefs, so a copy of a Row shares the one reference.
struct Row {
    GdkPixbuf* Picture = nullptr;
    std::string Name, Path, Link, Colour, RawName, RawPath, RawLink;
    bool HasColour = false;
};

// The caller unrefs Row.Picture.
Row ReadRow(GtkListStore* store, int index)
{
    Row row;
    IconRowRead read = ReadIconRow(GTK_TREE_MODEL(store), index);
    GtkTreeIter iter;
    // For an index past the end ReadIconRow has already recorded the failure; Picture then just
    // stays null.
    if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, nullptr, index))
        row.Picture = IconRowPicture(GTK_TREE_MODEL(store), &iter);
    row.Name = read.Name;
    row.Path = read.Path;
    row.Link = read.Link;
    row.Colour = read.Colour;
    row.RawName = read.RawName;
    row.RawPath = read.RawPath;
    row.RawLink = read.RawLink;
    row.HasColour = read.HasColour;
    return row;
}

int RowCount(GtkListStore* store)
{
    return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr);
}

// Each test runs in the reference look (whole pixbufs in the rows) and in the program's
// own (pictures measured by the first pass, pixels held by the picture cache).
struct IconRowsTest : ::testing::TestWithParam<bool> {
    TempTree Tree;
    IconEntries Entries;
    GtkListStore* Store = nullptr;

    IconRowsTest()
    {
        Store = NewIconStore();
        // The look is chosen while the store is still empty, before a test appends its first row.
        if (GetParam())
            GiveRowsWholePictures(Store);
        // The tree covers a picture with alpha, a file that does not decode, a name that is not
        // UTF-8, a link that leads to a picture and one whose target, actions/b.png, is never
        // made.
        Tree.CopyFrom("actions/big.png", TestData + "/testpngs/rgb-alpha-8.png");
        Tree.File("actions/broken.png", "not a picture");
        Tree.CopyFrom("actions/caf\xe9.png", TestData + "/pngsuite/basn2c08.png");
        Tree.Link("apps/a.png", "../actions/big.png");
        Tree.Link("apps/dangling.png", "../actions/b.png");
        // Deliberately not in name order: the rows follow the entries.
        Entries = {{Tree / "actions/", "broken.png"}, {Tree / "apps/", "a.png"},
                   {Tree / "actions/", "caf\xe9.png"}, {Tree / "actions/", "big.png"},
                   {Tree / "apps/", "dangling.png"}};
    }
    ~IconRowsTest() override
    {
        g_object_unref(Store);
    }
};

TEST_P(IconRowsTest, RowsFollowTheEntriesWithTheirTextsAndBytes)
{
    AppendIconRows(Store, Entries, true);
    ASSERT_EQ(RowCount(Store), 5);
    // Two rows lack a picture for different reasons: broken.png is there but does not decode,
    // dangling.png leads to no file. The second is still coloured, as colour goes by being a link
    // and not by where it leads.
    struct Case { std::string name, shownName, folder, link; bool coloured, picture; };
    const Case cases[] = {
        {"broken.png", "broken.png", "actions/", "", false, false},
        {"a.png", "a.png", "apps/", "../actions/big.png", true, true},
        {"caf\xe9.png", "caf" + Replacement + ".png", "actions/", "", false, true},
        {"big.png", "big.png", "actions/", "", false, true},
        {"dangling.png", "dangling.png", "apps/", "../actions/b.png", true, false},
    };
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.shownName);
        Row row = ReadRow(Store, i);
        EXPECT_EQ(row.Name, c.shownName);
        EXPECT_EQ(row.RawName, c.name);
        // The folder is the one the entry lies in, also for a link: a.png stays in apps/ though
        // its picture comes from actions/.
        EXPECT_EQ(row.Path, Tree / c.folder);
        EXPECT_EQ(row.RawPath, Tree / c.folder);
        EXPECT_EQ(row.Link, c.link);
        EXPECT_EQ(row.RawLink, c.link);
        EXPECT_EQ(row.HasColour, c.coloured);
        if (c.coloured) {
            EXPECT_EQ(row.Colour, LinkTextColour);
        }
        EXPECT_EQ(row.Picture != nullptr, c.picture);
        if (row.Picture)
            g_object_unref(row.Picture);
    }
}

TEST_P(IconRowsTest, PicturesKeepTheirOwnSizeAndPixels)
{
    AppendIconRows(Store, Entries, true);
    // Index 3 is big.png in Entries, index 0 broken.png and index 2 the name that is not UTF-8.
    Row big = ReadRow(Store, 3);
    ASSERT_NE(big.Picture, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(big.Picture), 256);
    EXPECT_EQ(gdk_pixbuf_get_height(big.Picture), 256);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(big.Picture));
    EXPECT_EQ(gdk_pixbuf_get_n_channels(big.Picture), 4);
    DecodedImage image;
    ASSERT_TRUE(DecodePngFile(Tree / "actions/big.png", image));
    // An ASSERT, because the memcmp below runs over stride times 256 bytes of both pictures at
    // once: with unequal strides it would compare shifted rows or read past the shorter buffer.
    ASSERT_EQ(gdk_pixbuf_get_rowstride(big.Picture), image.RowStride);
    EXPECT_EQ(0, memcmp(gdk_pixbuf_get_pixels(big.Picture), image.Pixels,
                        static_cast<size_t>(image.RowStride) * 256));
    ReleaseDecodedImage(image);
    int width = 0;
    int height = 0;
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(Store), &iter, nullptr, 3));
    ASSERT_TRUE(IconRowPictureSize(GTK_TREE_MODEL(Store), &iter, width, height));
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(Store), &iter, nullptr, 0));
    // In the reference look the row's reference and the test's make 2. In the other look the count
    // is 1: the test alone holds a reference to the pixbuf it was given.
    EXPECT_FALSE(IconRowPictureSize(GTK_TREE_MODEL(Store), &iter, width, height)) << "broken.png";
    // The row (or the cache) holds the only reference besides the one just given.
    EXPECT_EQ(G_OBJECT(big.Picture)->ref_count, GetParam() ? 2u : 1u);

    Row plain = ReadRow(Store, 2);
    ASSERT_NE(plain.Picture, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(plain.Picture), 32);
    EXPECT_FALSE(gdk_pixbuf_get_has_alpha(plain.Picture));

    // GObject sets big.Picture to null when the pixbuf is freed, so the pointer itself tells
    // whether it still lives. It has to be registered while the test still holds its reference.
    g_object_add_weak_pointer(G_OBJECT(big.Picture), reinterpret_cast<gpointer*>(&big.Picture));
    g_object_unref(big.Picture);
    g_object_unref(plain.Picture);
    // After the unref the count goes from 2 to 1 in the reference look, so the row must still keep
    // the picture alive. In the other look it goes from 1 to 0 and the pointer is null already.
    if (GetParam()) {
        ASSERT_NE(big.Picture, nullptr);
    }
    ReleaseIconRows(Store);
    EXPECT_EQ(RowCount(Store), 0);
    EXPECT_EQ(big.Picture, nullptr); // freed with its row
    // Emptying the store must also give back the pixel memory counted outside the rows.
    EXPECT_EQ(IconPictureBytesHeld(), 0u);
}

TEST_P(IconRowsTest, WithoutTheLinkStepLinksLookLikeFiles)
{
    // The last argument is the link step: with false a link gets neither colour nor target text,
    // in the shown and the raw column alike.
    AppendIconRows(Store, Entries, false);
    ASSERT_EQ(RowCount(Store), 5);
    Row link = ReadRow(Store, 1);
    EXPECT_FALSE(link.HasColour);
    EXPECT_EQ(link.Link, "");
    EXPECT_EQ(link.RawLink, "");
    ASSERT_NE(link.Picture, nullptr); // the link's target is still shown
    g_object_unref(link.Picture);
}

TEST_P(IconRowsTest, AppendingAddsAfterExistingRowsAndReleaseEmpties)
{
    AppendIconRows(Store, Entries, true);
    // Entries[3] is big.png, which the store already has as row 3. The same entry is added again
    // as row 5 and not merged, hence 6 rows.
    AppendIconRows(Store, IconEntries{Entries[3]}, true);
    ASSERT_EQ(RowCount(Store), 6);
    Row last = ReadRow(Store, 5);
    EXPECT_EQ(last.RawName, "big.png");
    if (last.Picture)
        g_object_unref(last.Picture);
    ReleaseIconRows(Store);
    EXPECT_EQ(RowCount(Store), 0);
    // An empty list is accepted after a release and adds nothing.
    AppendIconRows(Store, IconEntries{}, true);
    EXPECT_EQ(RowCount(Store), 0);
}

// Names, folders and link targets whose shown text is their bytes, and others whose shown
// text differs: not UTF-8, a control character, a bidi control.
struct RawCase {
    const char* what;
    std::string folder, name, target;   // target "" for a plain file
    // Each flag says two things at once: the raw column is not null, and the shown text differs
    // from the bytes.
    bool rawName, rawPath, rawLink;     // which raw columns hold bytes of their own
};
// The order matters, as the test below also gives the rows these cases from the end backwards. The
// literal before "evil.png" is split because a hex escape takes in every hex digit that follows,
// and the "e" would become part of it.
const RawCase RawCases[] = {
    {"plain", "actions/", "plain.png", "", false, false, false},
    {"UTF-8 beyond ASCII", "actions/", "\xe6\x97\xa5\xe6\x9c\xac.png", "", false, false, false},
    {"name not UTF-8", "actions/", "caf\xe9.png", "", true, false, false},
    {"newline in the name", "actions/", "new\nline.png", "", true, false, false},
    {"right-to-left override", "actions/", "\xe2\x80\xae" "evil.png", "", true, false, false},
    {"folder not UTF-8", "dossier\xe9/", "plain.png", "", false, true, false},
    {"tab in the folder", "tab\there/", "plain.png", "", false, true, false},
    {"plain link", "apps/", "link.png", "../actions/plain.png", false, false, false},
    {"link target not UTF-8", "apps/", "odd-link.png", "../actions/caf\xe9.png", false, false, true},
    {"escape in the link target", "apps/", "esc-link.png", "../actions/\x1b[1m.png", false, false, true},
};

// Whether the store holds a string of its own in the raw column.
bool RawColumnHeld(GtkListStore* store, GtkTreeIter* iter, int rawColumn)
{
    // The column is read directly, since IconRowRawText gives the bytes whether or not the column
    // holds any. The string handed out is a copy to free, and g_free accepts null.
    gchar* text = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(store), iter, rawColumn, &text, -1);
    bool held = text != nullptr;
    g_free(text);
    return held;
}

// The row's raw columns: null where the bytes are the shown text, and the reader gives the
// exact bytes either way.
void ExpectRawColumns(GtkListStore* store, int index, const TempTree& tree, const RawCase& c)
{
    SCOPED_TRACE(c.what);
    GtkTreeIter iter;
    // An ASSERT in a helper leaves only the helper; the calling loop goes on with the next row.
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, nullptr, index));
    GtkTreeModel* model = GTK_TREE_MODEL(store);
    EXPECT_EQ(RawColumnHeld(store, &iter, IconRawNameColumn), c.rawName);
    EXPECT_EQ(RawColumnHeld(store, &iter, IconRawPathColumn), c.rawPath);
    EXPECT_EQ(RawColumnHeld(store, &iter, IconRawLinkColumn), c.rawLink);
    EXPECT_EQ(IconRowRawText(model, &iter, IconRawNameColumn), c.name);
    EXPECT_EQ(IconRowRawText(model, &iter, IconRawPathColumn), tree / c.folder);
    EXPECT_EQ(IconRowRawText(model, &iter, IconRawLinkColumn), c.target);
    // Checks the table against the shown texts: "new\nline.png" must be shown differently and so
    // needs its raw name, while "plain.png" is shown as it is and needs none.
    EXPECT_EQ(IconRowText(model, &iter, IconNameColumn) != c.name, c.rawName);
    EXPECT_EQ(IconRowText(model, &iter, IconPathColumn) != tree / c.folder, c.rawPath);
    EXPECT_EQ(IconRowText(model, &iter, IconLinkColumn) != c.target, c.rawLink);
}

TEST_P(IconRowsTest, RawColumnsHoldBytesOnlyWhereTheyDifferFromTheShownText)
{
    IconEntries entries;
    for (const RawCase& c : RawCases) {
        // An empty target marks a plain file, made as a real 16 by 16 PNG; the others become
        // links, whether or not their target exists.
        if (c.target.empty())
            Tree.File(c.folder + c.name, MakePng(16, 16));
        else
            Tree.Link(c.folder + c.name, c.target);
        entries.push_back({Tree / c.folder, c.name});
    }
    AppendIconRows(Store, entries, true);
    const int count = static_cast<int>(entries.size());
    ASSERT_EQ(RowCount(Store), count);
    for (int i = 0; i < count; ++i)
        ExpectRawColumns(Store, i, Tree, RawCases[i]);

    // Rewritten with the texts of the case at the other end, a row whose raw column held
    // bytes and now equals its text holds none, and the other way round.
    for (int i = 0; i < count; ++i) {
        // With 10 cases row i gets case 9 - i. Row 2 held a raw name and gets case 7, the plain
        // link, so the column must be cleared; row 7 gets case 2 and must gain one. Row 0 gains a
        // raw link from case 9, and row 9 loses its own to case 0.
        const RawCase& c = RawCases[count - 1 - i];
        // Filled by hand with only what the link texts need; no file is read for the rewrite.
        DecodedEntry read;
        read.IsLink = !c.target.empty();
        read.LinkTarget = c.target;
        IconEntry entry{Tree / c.folder, c.name};
        GtkTreeIter iter;
        ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(Store), &iter, nullptr, i));
        SetIconRow(Store, &iter, entry, IconRowTextsOf(entry, read, true), i);
    }
    // Checked in a loop of its own, after all rows are rewritten, so a rewrite that disturbed
    // another row would show too.
    for (int i = 0; i < count; ++i)
        ExpectRawColumns(Store, i, Tree, RawCases[count - 1 - i]);
}

// Every TEST_P above runs once for each value, true being the reference look.
INSTANTIATE_TEST_SUITE_P(Looks, IconRowsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& look) {
                             // Names the runs, so that a failure reads as ending in /Reference or
                             // /Cached instead of /0 or /1. The names must differ from each other.
                             return look.param ? "Reference" : "Cached";
                         });

} // namespace

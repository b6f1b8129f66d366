// The size-folder walker and how a size is picked by its text.
#include "list/core/sort_order.h"
#include "scan/core/size_folders.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

namespace {

// Sorts what the scan appends, so the expected lists below don't depend on the order in which the
// file system returns entries.
std::vector<std::string> SizeFoldersOf(const std::string& folder)
{
    std::vector<std::string> names;
    ScanSizeFolders(folder, names);
    SortFolderNames(names);
    return names;
}

} // namespace

TEST(ScanSizeFolders, OwnFoldersWithoutExtension)
{
    TempTree tree;
    for (const char* folder : {"scalable", "32x32", "16x16", "Index", "apps.old"})
        tree.Folder(folder);
    // A link to a folder is left out although its target is listed, and so is the plain file after
    // it.
    tree.Link("48x48", "32x32");
    tree.File("index.theme");
    EXPECT_EQ(SizeFoldersOf(tree.Root), (std::vector<std::string>{"16x16", "32x32", "Index", "scalable"}));

    TempTree more;
    // A dot at the start of a name, or one followed by a space, starts no extension: .git and
    // "old. icons" stay, default.kde4 and theme.bak go.
    for (const char* folder : {".git", "old. icons", "default.kde4", "theme.bak", "hicolor"})
        more.Folder(folder);
    more.File("hicolor/deep/ignored");
    EXPECT_EQ(SizeFoldersOf(more.Root), (std::vector<std::string>{".git", "hicolor", "old. icons"}));

    // The base folder itself may be a link: it is followed, yet linked-base, as an entry inside
    // it, is not listed.
    more.Link("linked-base", ".");
    EXPECT_EQ(SizeFoldersOf(more / "linked-base"), (std::vector<std::string>{".git", "hicolor", "old. icons"}));
    EXPECT_TRUE(SizeFoldersOf(more / "missing").empty());
}

TEST(ScanSizeFolders, EqualNamesKeepListingOrder)
{
    TempTree tree;
    tree.Folder("abc");
    tree.Folder("ABC");
    std::vector<std::string> listed;
    // The listing order varies by file system, so the expected order is read here; the sort must
    // treat abc and ABC as equal and be stable.
    ScanSizeFolders(tree.Root, listed);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(SizeFoldersOf(tree.Root), listed);
}

TEST(SizeEntryIndex, ExactTextElseFirstItem)
{
    std::vector<std::string> items = {"16x16", "32x32"};
    EXPECT_EQ(SizeEntryIndex(items, "32x32"), 1);
    // Case counts, so 32X32 falls back to item 0; only an empty list gives -1.
    EXPECT_EQ(SizeEntryIndex(items, "32X32"), 0);
    EXPECT_EQ(SizeEntryIndex(items, "64x64"), 0);
    EXPECT_EQ(SizeEntryIndex({}, "32x32"), -1);
    EXPECT_EQ(WithoutTrailingSlashes("32x32/"), "32x32");
    EXPECT_EQ(WithoutTrailingSlashes("32x32//"), "32x32");
    EXPECT_EQ(WithoutTrailingSlashes("apps"), "apps");
}

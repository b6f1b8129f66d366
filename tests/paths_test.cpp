// The extension rule, the trailing-slash rule, the extension list and the folder test.
#include "scan/core/paths.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

// The last dot decides, and letter case is kept. A dot that opens the name, or directly follows a
// slash or backslash, starts no extension, so ".png" and "dir/.png" give "", while "..png" gives
// "png" because a character stands before its last dot. A space after the dot empties the result,
// but a double quote merely ends it.
TEST(ExtensionOf, FollowsTheRule)
{
    struct Case { const char* name; const char* ext; } cases[] = {
        {"icon.png", "png"}, {"ICON.PNG", "PNG"}, {"icon.Png", "Png"}, {"my icon.png", "png"},
        {"icon.png.bak", "bak"}, {".png", ""}, {".svn", ""}, {"icon.png ", ""}, {"x. png", ""},
        {"icon.", ""}, {"png", ""}, {"", ""}, {"a", ""}, {".hidden.png", "png"},
        {"a.png\"x", "png"}, {"dir/.png", ""}, {"dir\\.png", ""}, {"a/b", ""}, {"a.b/c", ""},
        {"archive.tar.gz", "gz"}, {"..png", "png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionOf(c.name), c.ext) << "name '" << c.name << "'";
}

// The empty path becomes the root, and a path that already ends in a slash comes back unchanged,
// so applying the rule twice adds nothing.
TEST(EnsureTrailingSlash, AddsOnlyWhatIsMissing)
{
    struct Case { const char* path; const char* result; } cases[] = {
        {"", "/"}, {"/", "/"}, {"/usr/", "/usr/"}, {"/usr", "/usr/"}, {"/usr/share/icons", "/usr/share/icons/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnsureTrailingSlash(c.path), c.result) << "path '" << c.path << "'";
}

TEST(ExtensionListHas, ComparesWholeFieldsExactly)
{
    EXPECT_TRUE(ExtensionListHas("png", "png"));
    EXPECT_FALSE(ExtensionListHas("png", "PNG"));
    EXPECT_FALSE(ExtensionListHas("png", "pn"));
    EXPECT_FALSE(ExtensionListHas("png", ""));
    // An empty list still counts as one empty field, so it matches a name without an extension;
    // "png" alone has no such field.
    EXPECT_TRUE(ExtensionListHas("", ""));
    EXPECT_TRUE(ExtensionListHas("svg;png", "png"));
    // The trailing semicolon opens a second, empty field.
    EXPECT_TRUE(ExtensionListHas("png;", ""));
    // The second argument is compared with one field at a time, so text containing the separator
    // does not match even when it equals the whole list.
    EXPECT_FALSE(ExtensionListHas("svg;png", "svg;png"));
}

TEST(IsFolder, FollowsLinks)
{
    TempTree tree;
    tree.Folder("dir");
    tree.File("file.png");
    tree.Link("to-dir", "dir");
    // The link itself exists but its target does not, so following it finds no folder.
    tree.Link("dangling", "nowhere");
    EXPECT_TRUE(IsFolder(tree / "dir"));
    EXPECT_TRUE(IsFolder(tree / "dir/"));
    EXPECT_TRUE(IsFolder(tree / "to-dir/"));
    EXPECT_FALSE(IsFolder(tree / "file.png"));
    EXPECT_FALSE(IsFolder(tree / "dangling"));
    EXPECT_FALSE(IsFolder(tree / "missing"));
}

// An absolute folder replaces the current one instead of being joined to it. Unlike
// ResolveLinkTarget, which folds ".." lexically, this keeps it. The result ends in exactly one
// slash, even for "/" with ".".
TEST(AbsoluteFolder, JoinsRelativeFoldersAndDropsOnlyEmptyAndDotSteps)
{
    struct Case { const char* current; const char* folder; const char* result; } cases[] = {
        {"/home/u", "icons", "/home/u/icons/"},
        {"/home/u", "./icons/./oxygen//base/", "/home/u/icons/oxygen/base/"},
        {"/home/u", ".", "/home/u/"},
        {"/", ".", "/"},
        {"/home/u", "/usr/share/icons", "/usr/share/icons/"},
        {"/home/u", "//usr//share/", "/usr/share/"},
        {"/home/u", "../x", "/home/u/../x/"},   // after a link, .. need not be the parent
        {"/home/u", "l\xe9gume", "/home/u/l\xe9gume/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteFolder(c.current, c.folder), c.result) << c.current << " + " << c.folder;
}

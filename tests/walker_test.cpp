// The icon-file walker on small real trees.
#include "scan/walker.h"
#include "temp_tree.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace {

std::vector<std::string> Paths(const IconEntries& entries, const std::string& root)
{
    std::vector<std::string> paths;
    for (const IconEntry& entry : entries)
        paths.push_back(entry.FolderPath.substr(root.size()) + entry.FileName);
    return paths;
}

std::set<std::string> Walk(const TempTree& tree, bool withLinks, bool recurse = true)
{
    IconEntries entries;
    ScanIconFiles(tree.Root, "png", recurse, withLinks, entries);
    std::vector<std::string> paths = Paths(entries, tree.Root);
    return std::set<std::string>(paths.begin(), paths.end());
}

// The order in which the system lists one folder.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = readdir(dir))
        names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

} // namespace

TEST(ScanIconFiles, RecordsWhatTheRulesSay)
{
    TempTree tree;
    tree.File("a.png");
    tree.File("ICON.PNG");
    tree.File("icon.Png");
    tree.File("my icon.png");
    tree.File(".hidden.png");
    tree.File("a.png\"x");
    for (const char* skipped : {"icon.png.bak", ".png", "icon.png ", "icon.", "png", "x.svg"})
        tree.File(skipped);
    tree.File(".cache/deep.png");
    tree.Folder("x.png");
    tree.File("x.png/inner.png");
    tree.Fifo("pipe.png");
    tree.File("target/real.png");
    tree.Link("link.png", "target/real.png");
    tree.Link("dangling.png", "missing.png");
    tree.Link("dirlink.png", "target");
    tree.Link("dirlink", "target");

    std::set<std::string> plain = {"a.png", "ICON.PNG", "icon.Png", "my icon.png", ".hidden.png", "a.png\"x",
                                   ".cache/deep.png", "x.png/inner.png", "pipe.png", "target/real.png"};
    EXPECT_EQ(Walk(tree, false), plain);

    std::set<std::string> withLinks = plain;
    withLinks.insert({"link.png", "dangling.png", "dirlink.png"});
    EXPECT_EQ(Walk(tree, true), withLinks);

    EXPECT_EQ(Walk(tree, true, false),
              (std::set<std::string>{"a.png", "ICON.PNG", "icon.Png", "my icon.png", ".hidden.png", "a.png\"x",
                                     "pipe.png", "link.png", "dangling.png", "dirlink.png"}));
}

TEST(ScanIconFiles, WalksDepthFirstInListingOrder)
{
    TempTree tree;
    for (const char* name : {"a.png", "b.png", "c.png"})
        tree.File(name);
    tree.File("sub/x.png");
    tree.File("sub/y.png");
    tree.File("sub/deeper/z.png");
    IconEntries entries;
    ScanIconFiles(tree.Root, "png", true, true, entries);

    // expected order built from the system's own listings, depth-first, pre-order
    std::vector<std::string> expected;
    std::function<void(const std::string&)> walk = [&](const std::string& relative) {
        for (const std::string& name : Listing(tree.Root + relative)) {
            if (name == "." || name == "..")
                continue;
            struct stat st;
            lstat((tree.Root + relative + name).c_str(), &st);
            if (S_ISDIR(st.st_mode))
                walk(relative + name + "/");
            else
                expected.push_back(relative + name);
        }
    };
    walk("");
    EXPECT_EQ(Paths(entries, tree.Root), expected);
    for (const IconEntry& entry : entries)
        EXPECT_EQ(entry.FolderPath.back(), '/');
}

TEST(ScanIconFiles, StartFolderForms)
{
    TempTree tree;
    tree.File("real/one.png");
    tree.Link("linked", "real");

    IconEntries entries;
    ScanIconFiles(tree / "real", "png", true, false, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FolderPath, tree / "real/");

    entries.clear();
    ScanIconFiles(tree / "linked", "png", true, false, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FolderPath, tree / "linked/");

    entries.clear();
    ScanIconFiles(tree / "missing", "png", true, true, entries);
    ScanIconFiles(tree / "real/one.png", "png", true, true, entries);
    EXPECT_TRUE(entries.empty());
}

TEST(ScanIconFiles, KeepsTheExactBytesOfNames)
{
    TempTree tree;
    const std::string latin1 = "caf\xe9.png";          // not UTF-8
    const std::string beyond = "\xe6\x97\xa5\xe6\x9c\xac\xe2\x82\xac.png"; // "日本€"
    tree.File(latin1);
    tree.File("\xff\xfe/" + beyond);
    IconEntries entries;
    ScanIconFiles(tree.Root, "png", true, true, entries);
    std::set<std::string> paths;
    for (const std::string& path : Paths(entries, tree.Root))
        paths.insert(path);
    EXPECT_EQ(paths, (std::set<std::string>{latin1, "\xff\xfe/" + beyond}));
}

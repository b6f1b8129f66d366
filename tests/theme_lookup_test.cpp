// Tests of the theme audit's view of a theme as icon lookup reads it: index.theme, the
// cache, the parents, names, shadowed icons, unreadable files and folders.
#include "audit/core/icon_name_rule.h"
#include "audit/core/index_rules.h"
#include "audit/core/link_text_file.h"
#include "audit/core/row_findings.h"
#include "audit/core/theme_check.h"
#include "audit/core/theme_parents.h"
#include "check_run.h"
#include "report_read_back.h"
#include "temp_tree.h"
#include "unprivileged_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Parents are looked for beside the theme and in the user's and the system's folders;
// the tests keep the latter empty.
struct IconFoldersOfTheTest {
    TempTree Home;
    IconFoldersOfTheTest()
    {
        setenv("HOME", Home.Root.c_str(), 1);
        setenv("XDG_DATA_HOME", (Home / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (Home / "system").c_str(), 1);
    }
};

TEST(ThemeLookupRules, IndexErrorsAsLookupReadsThem)
{
    using namespace std::string_literals;
    struct Case { const char* name; std::string index; std::vector<std::string> errors; };
    const Case cases[] = {
        {"no group", "# only\n[a]\nSize=16\n", {"no [Icon Theme] group"}},
        {"no Directories", "[Icon Theme]\nName=x\n",
         {"[Icon Theme] has no Directories, so GTK 2, GTK 3 and GTK 4 drop the theme, parents and all, "
          "while Qt 5 and Qt 6 follow its parents"}},
        // GLib ends a value at a NUL and keeps its trailing blanks, and so does lookup
        {"NUL", "[Icon Theme]\nDirectories=a\0b,c\n[a]\nSize=16\n"s, {}},
        // what GLib gives GTK no list for, and a list's escapes
        {"list not UTF-8", "[Icon Theme]\nDirectories=16,caf\xe9\n[16]\nSize=16\n",
         {"Directories=16,caf\xe9 is not UTF-8, so GLib gives GTK no Directories",
          "[Icon Theme] has no Directories, so GTK 2, GTK 3 and GTK 4 drop the theme, parents and all, "
          "while Qt 5 and Qt 6 follow its parents"}},
        {"list escapes", "[Icon Theme]\nInherits=a\\;b\nDirectories=a\\,b\\s,c\\\\\n[c\\]\nSize=16\n",
         {"\"a,b \" is listed but has no [a,b ] group",
          "Inherits=a\\;b holds an escape other than \\s \\t \\n \\r \\\\ and \\,, so GLib gives GTK no Inherits "
          "and GTK 2, GTK 3 and GTK 4 follow no parent"}},
        {"trailing blank", "[Icon Theme]\nDirectories=a,b \n[a]\nSize=16 \n[b]\nSize=16\nType=Fixed \n",
         {"\"b \" is listed but has no [b ] group"}},
        {"right", "# c\n[Icon Theme]\nDirectories=16x16/apps,16x16@2/apps,\n[16x16/apps]\nSize = 16\n"
                  "[16x16@2/apps]\nSize=16\nScale=2\nType=Fixed\n",
         {}},
        {"twice and no group", "[Icon Theme]\nDirectories=a,b,a\n[a]\nSize=8\n",
         {"\"b\" is listed but has no [b] group", "\"a\" is listed twice"}},
        {"no Size", "[Icon Theme]\nDirectories=a\n[a]\nType=Fixed\n", {"[a] has no Size"}},
        {"numbers", "[Icon Theme]\nDirectories=a\n[a]\nSize=16px\nScale=0\nThreshold=-1\n",
         {"[a] Size=16px is not a positive integer", "[a] Scale=0 is not a positive integer",
          "[a] Threshold=-1 is not a positive integer"}},
        // GLib reads a number up to a blank
        {"numbers with blanks", "[Icon Theme]\nDirectories=a\n[a]\nSize=16 px\nScale=2\t\nThreshold=1234567890\n",
         {"[a] Threshold=1234567890 is not a positive integer"}},
        {"range", "[Icon Theme]\nDirectories=a\n[a]\nSize=64\nType=Scalable\nMinSize=70\nMaxSize=512\n",
         {"[a] Size=64 is outside MinSize=70 to MaxSize=512"}},
        {"type", "[Icon Theme]\nDirectories=a\n[a]\nSize=16\nType=scalable\n",
         {"[a] Type=scalable is not Fixed, Scalable or Threshold, so lookup takes it as Threshold"}},
        {"name", "[Icon Theme]\nDirectories=base/32x32/apps\n[base/32x32/apps]\nSize=24\n",
         {"[base/32x32/apps] Size=24 and Scale=1 make 24, but the folder's name says 32"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadThemeRules(ReadThemeIndex(c.index)).Errors, c.errors) << c.name;
}

TEST(ThemeLookupRules, SidesLookupServes)
{
    ThemeRules rules = ReadThemeRules(ReadThemeIndex(
        "[Icon Theme]\nDirectories=f,t,s,d\n[f]\nSize=16\nScale=2\nType=Fixed\n[t]\nSize=22\nThreshold=3\n"
        "[s]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n[d]\nSize=24\n"));
    ASSERT_EQ(rules.Folders.size(), 4u);
    struct Case { long long low, high; };
    const Case cases[] = {{32, 32}, {19, 25}, {8, 512}, {22, 26}};
    for (size_t i = 0; i < 4; ++i) {
        SideRange sides = SidesOf(rules.Folders[i]);
        EXPECT_EQ(sides.Low, cases[i].low) << rules.Folders[i].Name;
        EXPECT_EQ(sides.High, cases[i].high) << rules.Folders[i].Name;
    }
}

TEST(ThemeLookupRules, NamesLookupCannotTake)
{
    struct Case { const char* name; const char* reason; };
    const Case cases[] = {
        {"edit-copy.png", ""},
        {"org.gnome.Foo+bar@2x_1.png", ""},
        {"a,b;c(d)~e!f#g=h[i]$'&.png", ""},
        {"My Icon (copy).png", "\" \" is not printable ASCII, so gtk-update-icon-cache writes no cache for the whole theme"},
        // the reason is one line, a control character in it as its control picture (U+2421)
        {"caf\xc3\xa9 \x7f.png", "\"\xc3\xa9\", \" \" and \"\xe2\x90\xa1\" are not printable ASCII, so "
                                "gtk-update-icon-cache writes no cache for the whole theme"},
        {"latin\xe9.PNG", "\"\xe9\" is not printable ASCII, so gtk-update-icon-cache writes no cache for the whole "
                          "theme; upper-case extension .PNG, which lookup never asks for"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BadNameReason(c.name), c.reason) << c.name;
}

std::string IndexInheriting(const std::string& parents)
{
    return "[Icon Theme]\nInherits=" + parents + "\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\n";
}

// Runs gtk-update-icon-cache on the theme; true when it wrote a cache.
bool CacheToolWritesCache(const std::string& theme)
{
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("gtk-update-icon-cache", "gtk-update-icon-cache", "-f", "-q", theme.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    struct stat st;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && stat((theme + "/icon-theme.cache").c_str(), &st) == 0;
}

// bad-name says the cache tool writes no cache exactly for the names with which the real
// tool writes none: every byte in a name, and an extension it passes over.
TEST(ThemeLookupRules, NamesTheCacheToolRejects)
{
    std::vector<std::string> names{"ICON.PNG", "edit-copy.png", "caf\xc3\xa9.png"};
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '/')
            names.push_back("a" + std::string(1, static_cast<char>(byte)) + "b.png");
    for (const std::string& name : names) {
        TempTree tree;
        tree.File("theme/index.theme", IndexInheriting(""));
        tree.File("theme/16x16/apps/ok.png", MakePng(16, 16));
        tree.File("theme/16x16/apps/" + name, MakePng(16, 16));
        bool noCacheSaid = BadNameReason(name).find("gtk-update-icon-cache writes no cache") != std::string::npos;
        EXPECT_EQ(CacheToolWritesCache(tree / "theme"), !noCacheSaid) << name;
    }
}

TEST(ThemeLookupRules, LinksSavedAsText)
{
    struct Case { std::string bytes; const char* target; };
    const Case cases[] = {
        {"../../16x16/apps/a.png", "../../16x16/apps/a.png"},
        {"a.svg\n", "a.svg"},
        {"/usr/share/icons/a.png", nullptr},   // not relative
        {"hello", nullptr},
        {"../a.png\n\nmore", nullptr},
        {std::string("a\0.png", 6), nullptr},
        {std::string(2000, 'a') + ".png", nullptr},
    };
    for (const Case& c : cases) {
        std::string target;
        bool saved = IsLinkSavedAsText(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), target);
        EXPECT_EQ(saved, c.target != nullptr) << c.bytes;
        if (c.target) {
            EXPECT_EQ(target, c.target);
        }
    }
}

TEST(ThemeLookupRules, MissingParentsAndLoops)
{
    IconFoldersOfTheTest folders;
    TempTree tree;
    tree.File("a/index.theme", IndexInheriting("b,gone"));
    tree.File("b/index.theme", IndexInheriting("c"));
    tree.File("c/index.theme", IndexInheriting("a"));
    tree.File("d/index.theme", IndexInheriting("b"));
    folders.Home.File(".icons/home-theme/index.theme", IndexInheriting(""));
    folders.Home.File("system/icons/system-theme/index.theme", IndexInheriting(""));
    folders.Home.Folder("system/icons/no-index");
    std::vector<std::string> search = IconFolders(tree / "a/");
    EXPECT_EQ(MissingParents(tree / "a/", {"b", "gone"}, search),
              (std::vector<std::string>{"gone", "loop: a, b, c, a"}));
    // d reaches the loop but is not in it
    EXPECT_EQ(MissingParents(tree / "d/", {"b"}, search), std::vector<std::string>());
    EXPECT_EQ(MissingParents(tree / "d/", {"home-theme", "system-theme", "no-index"}, search),
              std::vector<std::string>{"no-index"});
}

// A ring of parents is a loop however long, and a theme that only leads into it is none.
TEST(ThemeLookupRules, LoopsOfAnyLength)
{
    IconFoldersOfTheTest folders;
    TempTree tree;
    const int ring = 100;
    std::string loop = "loop: r0";
    for (int i = 0; i < ring; ++i) {
        std::string next = "r" + std::to_string((i + 1) % ring);
        tree.File("r" + std::to_string(i) + "/index.theme", IndexInheriting(next));
        loop += ", " + next;
    }
    tree.File("self/index.theme", IndexInheriting("self"));
    tree.File("into/index.theme", IndexInheriting("r50"));
    ParentGraph graph;
    graph.Folders = IconFolders(tree / "r0/");
    EXPECT_EQ(MissingParents(tree / "into/", {"r50"}, graph), std::vector<std::string>());
    EXPECT_EQ(MissingParents(tree / "r0/", {"r1"}, graph), std::vector<std::string>{loop});
    EXPECT_EQ(MissingParents(tree / "r7/", {"r8"}, graph).size(), 1u);
    EXPECT_EQ(MissingParents(tree / "self/", {"self"}, graph), std::vector<std::string>{"loop: self, self"});
}

// One case of each kind the theme brings, and beside them what must not be reported: a
// right @2 folder, listed folders, the first of two files of one name, a correct
// index.theme, a PNG within a Threshold folder's range.
struct LookupTree {
    IconFoldersOfTheTest Folders;
    TempTree Tree;
    std::string Theme = Tree / "theme";

    LookupTree()
    {
        Tree.File("parent/index.theme", IndexInheriting("hicolor-not-here-either"));
        Tree.File("parent/16x16/apps/p.png", MakePng(16, 16));
        Tree.File("hicolor-not-here-either/index.theme", IndexInheriting(""));
        Tree.File("theme/index.theme",
                  "[Icon Theme]\n"
                  "Name=Theme\n"
                  "Inherits=parent,missing-parent\n"
                  "Directories=16x16/apps,16x16/places,16x16@2/apps,scalable/apps,22x22/apps,16x16/apps,"
                  "nosection/apps,32x32/apps\n"
                  "ScaledDirectories=24x24/apps\n"
                  "[16x16/apps]\nSize=16\nType=Fixed\n"
                  "[16x16/places]\nSize=16\nType=Fixed\n"
                  "[16x16@2/apps]\nSize=16\nScale=2\nType=Fixed\n"
                  "[scalable/apps]\nSize=16\nType=Scalable\nMinSize=8\nMaxSize=512\n"
                  "[22x22/apps]\nSize=22\nType=scalable\n"
                  "[32x32/apps]\nSize=24\nType=Fixed\n"
                  "[24x24/apps]\nType=Fixed\n");
        std::string icon16 = MakePng(16, 16);
        Tree.File("theme/16x16/apps/a.png", icon16);
        Tree.File("theme/16x16/places/a.png", MakeCheckerPng(16, 0));
        Tree.File("theme/22x22/apps/big.png", MakePng(22, 22));
        Tree.File("theme/22x22/apps/near.png", MakePng(24, 24));
        Tree.File("theme/22x22/apps/wide.png", MakePng(24, 22));
        Tree.Link("theme/16x16/apps/link.png", "../../22x22/apps/big.png");
        Tree.Link("theme/16x16/apps/chain.png", "link.png");
        Tree.File("theme/16x16/apps/text-link.png", "../../22x22/apps/big.png\n");
        Tree.File("theme/16x16/apps/My Icon (copy).png", MakeCheckerPng(16, 1));
        Tree.File("theme/16x16@2/apps/a.png", MakePng(32, 32));
        Tree.File("theme/16x16@2/apps/small.png", MakeCheckerPng(8, 0));
        Tree.File("theme/scalable/apps/raster.png", MakePng(48, 48));
        Tree.File("theme/scalable/apps/vector.svg", "<svg/>");
        Tree.File("theme/8x8/apps/unlisted.png", MakePng(8, 8));
        Tree.File("theme/16x16/animations/spinner.svg", "<svg></svg>");
        Tree.File("theme/icon-theme.cache", "cache");
        // the cache is older than the theme's folder, which a later change touched
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        utimensat(AT_FDCWD, (Theme + "/icon-theme.cache").c_str(), times, 0);
    }
};

TEST(ThemeLookup, ReportsEveryKindOfTheThemeAndNothingElse)
{
    LookupTree lookup;
    const std::string theme = lookup.Theme + "/";
    const std::string index = theme + "index.theme";
    // 16x16/apps is listed again after 16x16/places, so GTK 3 takes it last too; Qt takes
    // the last by name; GTK 2 knows no Scale
    const std::string Places16 = "GTK 2, GTK 3, GTK 4: " + theme + "16x16/apps/a.png; Qt 5, Qt 6: " + theme +
                                 "16x16/places/a.png";
    const std::string Scaled16 = "GTK 2: " + theme + "16x16/apps/a.png; GTK 3, GTK 4, Qt 5, Qt 6: " + theme +
                                 "16x16@2/apps/a.png";
    CheckRun run = Check({lookup.Theme, lookup.Tree / "parent"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out,
        "unlisted-folder\t" + theme + "16x16/animations\t" + index + "\n"
        "bad-name\t" + theme + "16x16/apps/My Icon (copy).png\t\" \" is not printable ASCII, so "
            "gtk-update-icon-cache writes no cache for the whole theme\n"
        "clash\t" + theme + "16x16/apps/a.png\t" + Places16 + "\n"
        "size-mismatch\t" + theme + "16x16/apps/chain.png\t22x22, expected 16x16, through the link to "
            "../../22x22/apps/big.png\n"
        "size-mismatch\t" + theme + "16x16/apps/link.png\t22x22, expected 16x16, through the link to "
            "../../22x22/apps/big.png\n"
        "not-png\t" + theme + "16x16/apps/text-link.png\ta link saved as a text file: ../../22x22/apps/big.png\n"
        "clash\t" + theme + "16x16/places/a.png\t" + Places16 + "\n"
        "clash\t" + theme + "16x16@2/apps/a.png\t" + Scaled16 + "\n"
        "size-mismatch\t" + theme + "16x16@2/apps/small.png\t8x8, expected 32x32\n"
        "size-mismatch\t" + theme + "22x22/apps/wide.png\t24x22, not square, expected 20x20 to 24x24\n"
        "unlisted-folder\t" + theme + "8x8/apps\t" + index + "\n"
        "stale-cache\t" + theme + "icon-theme.cache\t" + lookup.Theme + " is newer than the cache, so lookup "
            "ignores the cache\n"
        "index-error\t" + index + "\t[22x22/apps] Type=scalable is not Fixed, Scalable or Threshold, "
            "so lookup takes it as Threshold\n"
        "index-error\t" + index + "\t\"16x16/apps\" is listed twice\n"
        "index-error\t" + index + "\t\"nosection/apps\" is listed but has no [nosection/apps] group\n"
        "index-error\t" + index + "\t[32x32/apps] Size=24 and Scale=1 make 24, but the folder's name says 32\n"
        "index-error\t" + index + "\t[24x24/apps] has no Size\n"
        "inherits-missing\t" + index + "\tmissing-parent\n"
        "raster-in-scalable\t" + theme + "scalable/apps\t1 PNG file\n");
    EXPECT_EQ(run.Err, "glimmerbox: 14 PNG files, 2 SVG files, 19 problems: 1 bad-name, 3 clash, 5 index-error, "
                       "1 inherits-missing, 1 not-png, 1 raster-in-scalable, 4 size-mismatch, 1 stale-cache, "
                       "2 unlisted-folder\n");
}

// The kinds of a theme, in every format.
TEST(ThemeLookup, EveryFormatHoldsTheFindingsOfTheText)
{
    LookupTree lookup;
    ExpectEveryFormatHoldsTheText({lookup.Theme, lookup.Tree / "parent"});
}

// Only a listed folder newer than the cache: lookup still uses the cache. A Scalable folder
// of PNG files is one finding with their count, while each row still says it.
TEST(ThemeLookup, StaleCacheCasesAndScalableFolders)
{
    IconFoldersOfTheTest folders;
    TempTree tree;
    tree.File("theme/index.theme", "[Icon Theme]\nDirectories=16x16/apps,scalable/apps\n[16x16/apps]\nSize=16\n"
                                   "[scalable/apps]\nSize=16\nType=Scalable\nMinSize=8\nMaxSize=512\n");
    tree.File("theme/16x16/apps/a.png", MakePng(16, 16));
    for (int i = 0; i < 3; ++i)
        tree.File("theme/scalable/apps/" + std::to_string(i) + ".png", MakeCheckerPng(16 + i, 0));
    tree.File("theme/scalable/apps/vector.svg", "<svg/>");
    tree.File("theme/icon-theme.cache", "cache");
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    const timespec newer[2] = {{1000000100, 0}, {1000000100, 0}};
    for (const char* path : {"theme/icon-theme.cache", "theme/scalable/apps", "theme/scalable", "theme"})
        utimensat(AT_FDCWD, (tree / path).c_str(), old, 0);
    utimensat(AT_FDCWD, (tree / "theme/16x16/apps").c_str(), newer, 0);
    const std::string theme = tree / "theme/";
    CheckRun run = Check({tree / "theme"});
    EXPECT_EQ(run.Out,
        "stale-cache\t" + theme + "icon-theme.cache\t" + theme + "16x16/apps is newer than the cache, which GTK 2, "
            "GTK 3 and GTK 4 still use, so they do not show the files added there since (Qt 5 and Qt 6 do)\n"
        "raster-in-scalable\t" + theme + "scalable/apps\t3 PNG files\n");
    IconEntries entries;
    ScanIconFiles(theme + "scalable/apps", WalkOptions(), entries);
    ListFindings rows;
    FindListFindings(entries, theme + "scalable/apps", PicturesOfFill(entries), 2, rows);
    ASSERT_EQ(rows.Rows.size(), 3u);
    for (const CheckFindings& row : rows.Rows) {
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0].Kind, FindingKind::RasterInScalable);
    }
}

// A theme whose folders are links into another theme, as lookup reads each theme.
struct LinkedThemes {
    IconFoldersOfTheTest Folders;
    TempTree Tree;
    std::string Linking, Linked;   // the themes' folders, ending with '/'

    LinkedThemes(const std::string& linking, const std::string& linked)
        : Linking(Tree / ("icons/" + linking + "/")), Linked(Tree / ("icons/" + linked + "/"))
    {
        const std::string scalable = "Size=16\nType=Scalable\nMinSize=8\nMaxSize=512\n";
        const std::string fixed = "Size=16\nType=Fixed\n";
        Tree.File("icons/" + linked + "/index.theme",
                  "[Icon Theme]\nDirectories=u,s,both,x,deep/inner\n[u]\n" + fixed + "[s]\n" + fixed +
                      "[both]\n" + scalable + "[x]\n" + fixed + "[deep/inner]\n" + fixed);
        Tree.File("icons/" + linked + "/u/a.png", MakeCheckerPng(16, 0));
        Tree.File("icons/" + linked + "/s/b.png", MakePng(16, 16));
        Tree.File("icons/" + linked + "/s/c.png", MakeCheckerPng(16, 1));
        Tree.File("icons/" + linked + "/both/d.png", MakePng(20, 20));
        Tree.File("icons/" + linked + "/x/e.svg", "<svg/>");
        Tree.File("icons/" + linked + "/deep/inner/f.png", MakeCheckerPng(16, 0, 0));
        // a folder linking to its own parent, and to the folder that holds both themes
        Tree.Link("icons/" + linked + "/deep/inner/up", "..");
        Tree.Link("icons/" + linked + "/deep/inner/top", "../../..");
        Tree.File("icons/" + linking + "/index.theme",
                  "[Icon Theme]\nDirectories=s,both,x2,deep/inner\n[s]\n" + scalable + "[both]\n" + scalable +
                      "[x2]\n" + fixed + "[deep/inner]\n" + fixed);
        // u three times, none listed; x listed under its second name only
        for (const char* name : {"u", "u2", "u3", "s", "both", "deep"})
            Tree.Link("icons/" + linking + "/" + name, "../" + linked + "/" + (name[0] == 'u' ? "u" : name));
        Tree.Link("icons/" + linking + "/x", "../" + linked + "/x");
        Tree.Link("icons/" + linking + "/x2", "../" + linked + "/x");
    }
    std::string LinkingLines() const
    {
        return "raster-in-scalable\t" + Linking + "both\t1 PNG file\n"
               "raster-in-scalable\t" + Linking + "s\t2 PNG files\n"
               "unlisted-folder\t" + Linking + "u\t" + Linking + "index.theme\n";
    }
    std::string LinkedLines() const { return "raster-in-scalable\t" + Linked + "both\t1 PNG file\n"; }
};

// A folder that a theme holds through a link into another theme is checked as part of it:
// each finding once for each theme, under its own spelling, whichever name the walk meets
// first, whether the other theme is audited too, before or after it, or not at all; a link
// back to its own parent or to a folder above the theme ends the way. The rows shown from
// the link agree.
TEST(ThemeLookup, FoldersLinkedIntoAnotherThemeAreCheckedAsEachThemeHoldsThem)
{
    struct Case { const char* linking; const char* linked; };
    for (const Case& names : {Case{"a", "m"}, Case{"z", "m"}}) {
        LinkedThemes themes(names.linking, names.linked);
        bool linkingFirst = std::string(names.linking) < names.linked;
        std::string both = linkingFirst ? themes.LinkingLines() + themes.LinkedLines()
                                        : themes.LinkedLines() + themes.LinkingLines();
        const std::string icons = themes.Tree / "icons";
        EXPECT_EQ(Check({icons}).Out, both) << names.linking;
        EXPECT_EQ(Check({themes.Linking, themes.Linked}).Out, both) << names.linking;
        EXPECT_EQ(Check({themes.Linked, themes.Linking}).Out, both) << names.linking;
        EXPECT_EQ(Check({themes.Linking}).Out, themes.LinkingLines()) << names.linking;
        IconEntries entries;
        ScanIconFiles(themes.Linking + "s", WalkOptions(), entries);
        ListFindings rows;
        FindListFindings(entries, themes.Linking + "s", PicturesOfFill(entries), 2, rows);
        ASSERT_EQ(rows.Rows.size(), 2u);
        for (const CheckFindings& row : rows.Rows) {
            ASSERT_EQ(row.size(), 1u);
            EXPECT_EQ(row[0].Kind, FindingKind::RasterInScalable);
        }
    }
}

// A folder inside a theme is judged by the theme above it: its listed sizes, the folders
// it leaves out, and the files of other folders that come first; its index and cache are
// not the folder's to report.
TEST(ThemeLookup, AFolderInsideAThemeIsJudgedByTheThemeAboveIt)
{
    LookupTree lookup;
    const std::string theme = lookup.Theme + "/";
    const std::string Places16 = "GTK 2, GTK 3, GTK 4: " + theme + "16x16/apps/a.png; Qt 5, Qt 6: " + theme +
                                 "16x16/places/a.png";
    const std::string Scaled16 = "GTK 2: " + theme + "16x16/apps/a.png; GTK 3, GTK 4, Qt 5, Qt 6: " + theme +
                                 "16x16@2/apps/a.png";
    CheckRun run = Check({theme + "16x16/places", theme + "16x16@2/apps", theme + "8x8"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out,
        "clash\t" + theme + "16x16/places/a.png\t" + Places16 + "\n"
        "clash\t" + theme + "16x16@2/apps/a.png\t" + Scaled16 + "\n"
        "size-mismatch\t" + theme + "16x16@2/apps/small.png\t8x8, expected 32x32\n"
        "unlisted-folder\t" + theme + "8x8/apps\t" + theme + "index.theme\n");
}

// The audit run by an ordinary user: the status and both outputs.
std::string CheckUnprivileged(const std::vector<std::string>& folders)
{
    return RunAsOrdinaryUser([&] {
        CheckRun run = Check(folders);
        return std::to_string(run.Status) + "\n" + run.Out + run.Err;
    });
}

TEST(ThemeLookup, UnreadableFilesAndFoldersAreReported)
{
    IconFoldersOfTheTest folders;
    TempTree tree;
    chmod(tree.Root.c_str(), 0755);
    tree.File("theme/index.theme", IndexInheriting(""));
    tree.File("theme/16x16/apps/ok.png", MakePng(16, 16));
    tree.File("theme/16x16/apps/locked.png", MakePng(16, 16));
    tree.Link("theme/16x16/apps/link-to-locked.png", "locked.png");
    tree.File("theme/16x16/apps/locked-folder/inside.png", MakePng(16, 16));
    tree.File("theme/16x16/apps/list-only/inside.png", MakePng(16, 16));
    tree.File("other/index.theme", IndexInheriting(""));
    tree.File("other/16x16/apps/ok.png", MakePng(16, 16));
    chmod((tree / "theme/16x16/apps/locked.png").c_str(), 0);
    chmod((tree / "theme/16x16/apps/locked-folder").c_str(), 0);
    chmod((tree / "theme/16x16/apps/list-only").c_str(), 0444);
    chmod((tree / "other/index.theme").c_str(), 0);
    const std::string apps = tree / "theme/16x16/apps/";
    EXPECT_EQ(CheckUnprivileged({tree / "theme", tree / "other"}),
              "1\n"
              "unreadable\t" + tree / "other/index.theme\tPermission denied\n"
              "unreadable\t" + apps + "link-to-locked.png\tPermission denied, through the link to locked.png\n"
              "unreadable\t" + apps + "list-only\tPermission denied\n"
              "unreadable\t" + apps + "locked-folder\tPermission denied\n"
              "unreadable\t" + apps + "locked.png\tPermission denied\n"
              "glimmerbox: 4 PNG files, 5 problems: 5 unreadable\n");
}

std::string SourceFile(const std::string& path)
{
    std::ifstream in(std::string(GLIMMER_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every kind is told in the manual page (as a tagged paragraph) and in the README's tables.
TEST(ThemeLookup, ManualPageAndReadmeNameEveryKind)
{
    std::string manual = SourceFile("resources/glimmerbox.1.in");
    std::string readme = SourceFile("README.md");
    ASSERT_FALSE(manual.empty());
    for (int i = 0; i < FindingKindCount; ++i) {
        std::string kind = FindingKindName(static_cast<FindingKind>(i));
        std::string roff;
        for (char c : kind)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(".TP\n.B " + roff + "\n"), std::string::npos) << kind;
        EXPECT_NE(readme.find("| `" + kind + "` |"), std::string::npos) << kind;
    }
}

// The manual page names the kinds that --format=github and sarif give as warnings, as the
// table of the kinds has them.
TEST(ThemeLookup, ManualPageNamesTheAdvisoryKinds)
{
    std::string manual = SourceFile("resources/glimmerbox.1.in");
    const std::string start = "The advisory kinds, written as ::warning, are\n";
    size_t at = manual.find(start);
    ASSERT_NE(at, std::string::npos);
    std::string list = manual.substr(at + start.size(), manual.find(';', at) - at - start.size());
    std::set<std::string> named;
    std::string name;
    for (size_t i = 0; i <= list.size(); ++i) {
        char c = i < list.size() ? list[i] : ' ';
        if (c == '\\')
            continue;
        if (c != ' ' && c != '\n' && c != ',') {
            name += c;
        } else if (!name.empty()) {
            if (name != "and")
                named.insert(name);
            name.clear();
        }
    }
    std::set<std::string> advisory;
    for (int i = 0; i < FindingKindCount; ++i)
        if (TextOfKind(static_cast<FindingKind>(i)).Advisory)
            advisory.insert(FindingKindName(static_cast<FindingKind>(i)));
    EXPECT_EQ(named, advisory);
}

} // namespace

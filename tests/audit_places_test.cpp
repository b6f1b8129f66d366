// Tests of where the theme audit looks: files past PATH_MAX, the spelling of FOLDER, and
// folders given inside one another.
#include "audit/core/finding_detail.h"
#include "audit/core/check_findings.h"
#include "audit/core/path_escape.h"
#include "audit/core/row_findings.h"
#include "audit/core/theme_check.h"
#include "check_run.h"
#include "scan/core/walker.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder reached by a chain of names, held open so that files are made relative to it
// however deep it lies.
struct OpenFolder {
    int Fd;
    OpenFolder(const std::string& top, int levels, const std::string& name)
        : Fd(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        for (int i = 0; i < levels && Fd >= 0; ++i) {
            int next = openat(Fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(Fd);
            Fd = next;
        }
    }
    ~OpenFolder() { if (Fd >= 0) close(Fd); }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    void File(const std::string& name, const std::string& content) const
    {
        int file = openat(Fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0) << name;
        ASSERT_EQ(write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(file);
    }
    void Link(const std::string& name, const std::string& target) const
    {
        ASSERT_EQ(symlinkat(target.c_str(), Fd, name.c_str()), 0) << name;
    }
    void Fifo(const std::string& name) const { ASSERT_EQ(mkfifoat(Fd, name.c_str(), 0644), 0) << name; }
};

// One file of every finding, and one without.
void MakeOneOfEach(const OpenFolder& folder, const std::string& outside)
{
    std::string good = MakePng(32, 32);
    folder.File("good.png", good);
    folder.File("copy.png", good);
    folder.File("small.png", MakePng(24, 24));
    folder.File("text.png", "hello");
    folder.File("cut.png", good.substr(0, good.size() - 20));
    folder.File("huge.png", WithHeaderSize(good, 5000, 5000));
    folder.Link("dangling.png", "none.png");
    folder.Link("loop-a.png", "loop-b.png");
    folder.Link("loop-b.png", "loop-a.png");
    folder.Link("outside.png", outside);
    folder.Fifo("fifo.png");
}

using Verdict = std::multiset<std::string>;   // KIND<TAB>NAME<TAB>DETAIL, the folder left out

std::string WithoutFolder(const std::string& text, const std::string& folder)
{
    return text.rfind(folder, 0) == 0 ? text.substr(folder.size()) : text;
}

void AddTo(Verdict& verdict, const CheckFinding& finding, const std::string& folder)
{
    verdict.insert(std::string(FindingKindName(finding.Kind)) + '\t' + WithoutFolder(finding.Path, folder) + '\t' +
                   WithoutFolder(FindingDetail(finding), folder));
}

// The same files in two themes, near the top of one and past PATH_MAX in the other.
struct DeepTree {
    TempTree Tree;
    std::string Near = Tree / "near/32x32/";
    std::string Size = Tree / "far/32x32/";
    std::string Deep;

    DeepTree()
    {
        Tree.File("outside/real.png", MakePng(32, 32));
        Tree.Folder("near/32x32");
        MakeOneOfEach(OpenFolder(Near, 0, ""), Tree / "outside/real.png");
        const std::string name(250, 'd');
        const int levels = 25;
        Deep = Tree.Chain("far/32x32", levels, name);
        MakeOneOfEach(OpenFolder(Size, levels, name), Tree / "outside/real.png");
    }
};

TEST(AuditPlaces, FilesPastPathMaxGetEveryFindingThatNearOnesGet)
{
    DeepTree tree;
    ASSERT_GT(tree.Deep.size(), static_cast<size_t>(PATH_MAX));
    CheckFindings nearFindings, deepFindings;
    ASSERT_TRUE(CheckThemeFolder(tree.Tree / "near", 3, nearFindings));
    ASSERT_TRUE(CheckThemeFolder(tree.Tree / "far", 3, deepFindings));
    Verdict nearVerdict, deepVerdict;
    for (const CheckFinding& finding : nearFindings)
        AddTo(nearVerdict, finding, tree.Near);
    for (const CheckFinding& finding : deepFindings)
        AddTo(deepVerdict, finding, finding.Path.rfind(tree.Deep, 0) == 0 ? tree.Deep : "");
    EXPECT_EQ(nearVerdict.size(), 10u);
    std::set<std::string> kinds;
    for (const std::string& line : nearVerdict)
        kinds.insert(line.substr(0, line.find('\t')));
    EXPECT_EQ(kinds.size(), 9u) << "one of every kind";
    EXPECT_EQ(deepVerdict, nearVerdict);
    // and so does the deep folder given itself, by a path past PATH_MAX, but for the size:
    // no size folder lies from there down
    CheckRun run = Check({tree.Deep});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 9);
    EXPECT_EQ(run.Out.find("size-mismatch"), std::string::npos);

    // the window's rows, decoded by the fill or not, find the same there
    IconEntries entries;
    ScanIconFiles(tree.Size, WalkOptions(), entries);
    std::vector<ListedPicture> pictures = PicturesOfFill(entries);
    for (size_t decodedRows : {pictures.size(), size_t(0)}) {
        pictures.resize(decodedRows);
        ListFindings rows;
        FindListFindings(entries, tree.Size, pictures, 3, rows);
        Verdict deepRows;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].FolderPath != tree.Deep)
                continue;
            for (CheckFinding finding : rows.Rows[i]) {
                finding.Path = entries[i].FolderPath + entries[i].FileName;
                AddTo(deepRows, finding, tree.Deep);
            }
        }
        EXPECT_EQ(deepRows, nearVerdict) << decodedRows << " rows decoded by the fill";
    }
}

// A theme past PATH_MAX: its index.theme is read from the folder held open, as its files are.
TEST(AuditPlaces, AnIndexPastPathMaxIsRead)
{
    TempTree tree;
    std::string deep = tree.Chain("top", 25, std::string(250, 'd'));
    ASSERT_GT(deep.size(), static_cast<size_t>(PATH_MAX));
    OpenFolder theme(tree / "top", 25, std::string(250, 'd'));
    theme.File("index.theme", "[Icon Theme]\nDirectories=16\njunk\n");
    theme.File("a.png", MakePng(16, 16));
    CheckRun run = Check({tree / "top"});
    EXPECT_EQ(run.Out, "index-error\t" + EscapeBytes(deep) + "index.theme\tline 3: \"junk\" is not a group, a key "
                       "or a comment; GLib's key-file parser rejects the file, so GTK 2, GTK 3 and GTK 4 drop the "
                       "whole theme, while Qt 5 and Qt 6 pass over the line\n");
    // the window's rows find a theme there too
    std::string other = tree.Chain("other", 25, std::string(250, 'd'));
    OpenFolder otherTheme(tree / "other", 25, std::string(250, 'd'));
    otherTheme.File("index.theme", "[Icon Theme]\nDirectories=16\n[16]\nSize=16\n");
    otherTheme.File("a b.png", MakePng(16, 16));
    IconEntries entries;
    ScanIconFiles(tree / "other", WalkOptions(), entries);
    ASSERT_EQ(entries.size(), 1u);
    ListFindings rows;
    FindListFindings(entries, tree / "other", PicturesOfFill(entries), 2, rows);
    ASSERT_EQ(rows.Rows[0].size(), 1u);
    EXPECT_EQ(rows.Rows[0][0].Kind, FindingKind::BadName);
}

// Findings of one run with FOLDER, as spelled, left out of each path.
std::string VerdictOf(const std::string& folder, const CheckRun& run)
{
    std::string start = EscapeBytes(folder.back() == '/' ? folder : folder + "/");
    std::string lines;
    for (size_t at = 0; at < run.Out.size();) {
        size_t end = run.Out.find('\n', at);
        std::string line = run.Out.substr(at, end - at);
        size_t path = line.find('\t') + 1;
        lines += line.substr(0, path) + WithoutFolder(line.substr(path), start) + "\n";
        at = end + 1;
    }
    return lines;
}

// Goes back to the working folder it found when it goes.
struct InFolder {
    int Before = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    explicit InFolder(const std::string& folder) { EXPECT_EQ(chdir(folder.c_str()), 0); }
    ~InFolder()
    {
        EXPECT_EQ(fchdir(Before), 0);
        close(Before);
    }
};

TEST(AuditPlaces, TheVerdictDoesNotDependOnHowTheFolderIsSpelled)
{
    TempTree tree;
    tree.File("64/MyTheme/apps/wide.png", MakePng(100, 40));   // in no size folder of the theme
    tree.File("64/MyTheme/32x32/apps/small.png", MakePng(24, 24));
    tree.File("64/MyTheme/32x32/apps/good.png", MakePng(32, 32));
    tree.Link("theme-link", "64/MyTheme");
    InFolder inParent(tree / "64");
    const std::string expected = "size-mismatch\t32x32/apps/small.png\t24x24, expected 32x32\n";
    const std::string spellings[] = {
        "MyTheme", "MyTheme/", "./MyTheme", ".//MyTheme//", "MyTheme/./", "../64/MyTheme", "MyTheme/32x32/..",
        "../theme-link", "../theme-link/", tree / "64/MyTheme", tree / "64/MyTheme/", tree / "64//MyTheme",
        tree / "theme-link", tree / "64/../64/MyTheme",
    };
    for (const std::string& spelling : spellings) {
        CheckRun run = Check({spelling});
        EXPECT_EQ(run.Status, 1) << spelling;
        EXPECT_EQ(VerdictOf(spelling, run), expected) << spelling;

        // the window's rows of the same folder
        IconEntries entries;
        ScanIconFiles(spelling, WalkOptions(), entries);
        ListFindings rows;
        FindListFindings(entries, spelling, {}, 2, rows);
        std::string fromRows;
        for (size_t i = 0; i < entries.size(); ++i)
            for (const CheckFinding& finding : rows.Rows[i])
                fromRows += std::string(FindingKindName(finding.Kind)) + '\t' + entries[i].FileName + '\t' +
                            FindingDetail(finding) + "\n";
        EXPECT_EQ(fromRows, "size-mismatch\tsmall.png\t24x24, expected 32x32\n") << spelling;
    }
    // a base folder's own name and those above it are not read: only the size folder down
    IconEntries entries;
    ScanIconFiles(tree / "64/MyTheme/apps/", WalkOptions(), entries);
    ListFindings rows;
    FindListFindings(entries, tree / "64/MyTheme/apps/", {}, 2, rows);
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_TRUE(rows.Rows[0].empty());
}

TEST(AuditPlaces, FoldersInsideOneAnotherReportEachFileOnceAsTheOutermost)
{
    TempTree tree;
    std::string good = MakePng(32, 32);
    tree.File("32x32/a.png", MakePng(24, 24));
    tree.File("32x32/d.png", good);
    tree.File("32x32/sub/b.png", "text");
    tree.File("32x32/sub/c.png", good);            // a copy of d.png, a folder above it
    tree.Link("32x32/sub/up.png", "../a.png");     // inside 32x32, outside sub
    tree.File("other/e.png", "x");
    tree.Link("alias", "32x32");
    const std::string outer = tree / "32x32", inner = tree / "32x32/sub", other = tree / "other";
    struct Case { std::vector<std::string> folders; std::vector<std::string> sameAs; };
    const Case cases[] = {
        {{outer, inner}, {outer}},
        {{inner, outer}, {outer}},
        {{outer, outer + "/"}, {outer}},
        {{outer, outer}, {outer}},
        {{outer + "//", outer}, {outer + "//"}},             // spelled as first given
        {{tree / "alias", outer, inner}, {tree / "alias"}},
        {{inner, tree / "alias/sub"}, {inner}},
    };
    for (const Case& c : cases) {
        CheckRun run = Check(c.folders);
        CheckRun alone = Check(c.sameAs);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, alone.Out) << c.folders[0] << " and " << c.folders[1];
    }
    CheckRun whole = Check({outer});
    EXPECT_NE(whole.Out.find("duplicate\t" + inner + "/c.png\t" + outer + "/d.png\n"), std::string::npos);
    EXPECT_EQ(whole.Out.find("link-outside"), std::string::npos);

    // folders apart from one another are each reported whole
    CheckRun apart = Check({inner, other});
    CheckRun innerAlone = Check({inner}), otherAlone = Check({other});
    EXPECT_EQ(apart.Out.size(), innerAlone.Out.size() + otherAlone.Out.size());
    EXPECT_NE(innerAlone.Out.find("link-outside\t" + inner + "/up.png"), std::string::npos);
}

// A folder given again, or inside one given before it, is not walked again: its theme's
// index is read once whatever the folders given, and the output is that of the outermost.
TEST(AuditPlaces, AFolderGivenAgainOrInsideAnotherIsWalkedOnce)
{
    TempTree tree;
    const std::string padding = "# " + std::string(64u << 10, 'x') + "\n";
    tree.File("t/index.theme", "[Icon Theme]\nName=T\nDirectories=16x16/apps,scalable/apps\n" + padding +
                                   "[16x16/apps]\nSize=16\nType=Fixed\n[scalable/apps]\nSize=16\nType=Scalable\n");
    std::string png = MakePng(16, 16);
    tree.File("t/16x16/apps/a.png", png);
    tree.File("t/16x16/apps/b.png", png);
    tree.File("t/scalable/apps/c.xpm", "/* XPM */");   // neither a PNG nor an SVG file
    const std::string t = tree / "t", apps = tree / "t/16x16/apps", scalable = tree / "t/scalable";
    unsigned long long before = BytesReadSoFar();
    CheckRun once = Check({t});
    unsigned long long readOnce = BytesReadSoFar() - before;
    ASSERT_EQ(once.Status, 1) << once.Err;
    struct Case { std::vector<std::string> folders; std::string noPng; };
    const Case cases[] = {
        {{t, t, t + "/", t + "//"}, ""},
        {{apps, t, tree / "t/16x16", apps + "/"}, ""},
        {{t, scalable}, scalable},
        {{scalable, t, scalable}, scalable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders[1]);
        before = BytesReadSoFar();
        CheckRun run = Check(c.folders);
        EXPECT_LT(BytesReadSoFar() - before, readOnce + padding.size() / 2);
        EXPECT_EQ(run.Status, once.Status);
        EXPECT_EQ(run.Out, once.Out);
        std::string expectedErr = once.Err;
        if (!c.noPng.empty())
            expectedErr = "glimmerbox: no PNG or SVG files below " + c.noPng + "\n" + once.Err;
        if (!c.noPng.empty() && c.folders.size() == 3)   // named twice, told twice, as before
            expectedErr = "glimmerbox: no PNG or SVG files below " + c.noPng + "\n" + expectedErr;
        EXPECT_EQ(run.Err, expectedErr);
    }
}

} // namespace

// A link to a folder out of the audited folder is followed into another theme and below an
// icon folder only; one to /usr, to /proc (also by way of /proc's own links), to /dev or to
// a plain folder is one link-outside finding, and nothing below it is read.
TEST(AuditPlaces, FolderLinksOutOfTheWalkGoIntoIconThemesOnly)
{
    TempTree tree;
    const std::string index = "[Icon Theme]\nName=t\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\n";
    tree.File("t/index.theme", index);
    tree.File("t/32x32/apps/a.png", MakePng(32, 32));
    tree.File("other/index.theme", index);
    tree.File("other/32x32/apps/b.png", MakePng(32, 32));
    tree.File("plain/c.png", MakePng(32, 32));
    tree.File("data/icons/loose/d.png", MakePng(32, 32));
    const std::pair<const char*, std::string> links[] = {
        {"usr", "/usr"}, {"proc", "/proc"}, {"cwd", "/proc/self/cwd"}, {"dev", "/dev/"},
        {"plain", "../../plain"}, {"via", "usr/share/.."}, {"other", "../../other/32x32/apps"},
        {"icons", tree / "data/icons/loose"},
    };
    for (const auto& link : links)
        tree.Link(std::string("t/32x32/") + link.first, link.second);
    const char* dataHome = getenv("XDG_DATA_HOME");
    std::string savedDataHome = dataHome ? dataHome : "";
    setenv("XDG_DATA_HOME", (tree / "data").c_str(), 1);
    CheckRun run = Check({tree / "t"});
    if (dataHome)
        setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    const std::string t = tree / "t/32x32/";
    std::string real = tree.Root;
    char* resolved = realpath(tree.Root.c_str(), nullptr);
    if (resolved)
        real = std::string(resolved) + "/";
    free(resolved);
    EXPECT_EQ(run.Out, "link-outside\t" + t + "cwd\t/proc\n"
                       "link-outside\t" + t + "dev\t/dev\n"
                       "unlisted-folder\t" + t + "icons\t" + tree.Root + "t/index.theme\n"
                       "unlisted-folder\t" + t + "other\t" + tree.Root + "t/index.theme\n"
                       "link-outside\t" + t + "plain\t" + real + "plain\n"
                       "link-outside\t" + t + "proc\t/proc\n"
                       "link-outside\t" + t + "usr\t/usr\n"
                       "link-outside\t" + t + "via\t/usr\n");
    EXPECT_EQ(run.Status, 1);
}

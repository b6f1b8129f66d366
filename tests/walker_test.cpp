// The icon-file walker on small real trees.
#include "scan/core/paths.h"
#include "scan/core/walker.h"
#include "proc_status.h"
#include "temp_tree.h"
#include "unprivileged_run.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <pthread.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds small folder trees, runs ScanIconFiles on them and compares the recorded entries with
// expected paths. Paths turns entries into strings relative to the tree in recorded order; it cuts
// root.size() bytes from the front, so root must begin the folder paths and end in a slash. Walk
// puts these into a set for tests where order is no matter, while WalkConfined and
// WalkUnprivileged run the same walk on a thread with tight limits and in a child process without
// root.
std::vector<std::string> Paths(const IconEntries& entries, const std::string& root)
{
    std::vector<std::string> paths;
    for (const IconEntry& entry : entries)
        paths.push_back(entry.FolderPath.substr(root.size()) + entry.FileName);
    return paths;
}

// The set forgets order and repeats, so the tests that care about those look at the entries
// themselves.
std::set<std::string> Walk(const TempTree& tree, bool withLinks, bool recurse = true)
{
    WalkOptions options;
    options.Recurse = recurse;
    options.Links = withLinks;
    IconEntries entries;
    ScanIconFiles(tree.Root, options, entries);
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

// Carries the start folder into the thread and the entries out, as a thread function gets a single
// pointer. It lives on the stack of WalkConfined, which joins the thread before it reads the
// entries.
struct WalkJob {
    std::string Folder;
    IconEntries Entries;
};

void* RunWalk(void* job)
{
    WalkJob* walk = static_cast<WalkJob*>(job);
    ScanIconFiles(walk->Folder, WalkOptions(), walk->Entries);
    return nullptr;
}

// The walk on a thread with a small stack, allowed only a few open files.
IconEntries WalkConfined(const std::string& folder, size_t stackBytes, rlim_t openFiles)
{
    rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    // Only the soft limit is lowered. The hard limit stays as it was, so the saved value can be
    // put back at the end even without root. The limit holds for the whole process, the new thread
    // included.
    rlimit lowered = saved;
    lowered.rlim_cur = openFiles;
    setrlimit(RLIMIT_NOFILE, &lowered);
    WalkJob job{folder, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    // If the thread cannot be started, the entries stay empty and the caller's count check fails.
    if (pthread_create(&thread, &attributes, RunWalk, &job) == 0)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    setrlimit(RLIMIT_NOFILE, &saved);
    return job.Entries;
}

// The paths the walker finds below folder, as seen by an unprivileged user: a child process
// that gives up root first, when it has it.
std::set<std::string> WalkUnprivileged(const TempTree& tree)
{
    // The entries are filled in the child's own memory and are lost when it exits, so the paths
    // must travel back as one string. Each is ended by a zero byte, the one byte besides the slash
    // that no file name can hold.
    std::string report = RunAsOrdinaryUser([&] {
        IconEntries entries;
        ScanIconFiles(tree.Root, WalkOptions(), entries);
        std::string paths;
        for (const std::string& path : Paths(entries, tree.Root))
            paths += path + '\0';
        return paths;
    });
    std::set<std::string> paths;
    // Each round takes the bytes up to the next zero: for "a", zero, "bc", zero it inserts "a"
    // from 0 to 1, then "bc" from 2 to 4, and stops when find fails at 5.
    for (size_t start = 0, end; (end = report.find('\0', start)) != std::string::npos; start = end + 1)
        paths.insert(report.substr(start, end - start));
    // Text without a zero is a failure message from RunAsOrdinaryUser. It goes in as if it were a
    // path, so the comparison fails and prints it. An empty report means that nothing was found.
    if (report.find('\0') == std::string::npos && !report.empty())
        paths.insert(report);
    return paths;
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
    // None of these is wanted: the ending must be the last thing in the name, with something
    // before its dot, so a trailing space or a bare ".png" rules a name out.
    for (const char* skipped : {"icon.png.bak", ".png", "icon.png ", "icon.", "png", "x.svg"})
        tree.File(skipped);
    tree.File(".cache/deep.png");
    // A folder with a wanted name is not recorded itself, but it is still walked, so inner.png is
    // expected.
    tree.Folder("x.png");
    tree.File("x.png/inner.png");
    // A named pipe counts like a file, since the name decides. Opening it to read would block with
    // no writer.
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
    // A link is judged by its own name, so the dangling one and the one to a folder count. The
    // link "dirlink" has no wanted ending, and real.png is not found again through it.
    withLinks.insert({"link.png", "dangling.png", "dirlink.png"});
    EXPECT_EQ(Walk(tree, true), withLinks);

    EXPECT_EQ(Walk(tree, true, false),
              (std::set<std::string>{"a.png", "ICON.PNG", "icon.Png", "my icon.png", ".hidden.png", "a.png\"x",
                                     "pipe.png", "link.png", "dangling.png", "dirlink.png"}));
}

// The links to folders a walk meets are told with the folder each leads to, never walked
// into; one named as a wanted file is that file, and links to files are no folders.
TEST(ScanIconFiles, TellsTheLinksToFoldersItMeets)
{
    TempTree tree;
    tree.File("target/real.png");
    tree.Link("sub/to-target", "../target");
    // This leads to target by way of to-target, so the identity expected for it is that of the
    // final folder.
    tree.Link("sub/chain", "to-target");
    tree.Link("sub/dirlink.png", "../target");
    tree.Link("sub/file-link", "../target/real.png");
    tree.Link("sub/dangling", "missing");
    // A link to its own parent's parent folder would make a walk that followed it go round in
    // circles.
    tree.Link("sub/up", "..");
    struct stat target, root;
    ASSERT_EQ(stat((tree / "target").c_str(), &target), 0);
    ASSERT_EQ(stat(tree.Root.c_str(), &root), 0);
    // The recursive walk starts at the root and the flat one at sub, where all the links are. Both
    // must tell the same three links; only target/real.png drops out of the files.
    for (bool recurse : {true, false}) {
        FolderLinks links;
        WalkOptions options;
        options.Recurse = recurse;
        options.LinksToFolders = &links;
        IconEntries entries;
        ScanIconFiles(recurse ? tree.Root : tree / "sub", options, entries);
        std::map<std::string, FileIdentity> told;
        for (const FolderLink& link : links)
            told.emplace(link.Path, link.Target);
        // The map keeps one link per path, so equal sizes show that none was told twice.
        EXPECT_EQ(told.size(), links.size());
        EXPECT_EQ(told, (std::map<std::string, FileIdentity>{{tree / "sub/chain/", IdentityOfStatus(target)},
                                                             {tree / "sub/to-target/", IdentityOfStatus(target)},
                                                             {tree / "sub/up/", IdentityOfStatus(root)}}));
        std::set<std::string> files = recurse ? std::set<std::string>{"target/real.png", "sub/dirlink.png"}
                                              : std::set<std::string>{"sub/dirlink.png"};
        std::vector<std::string> paths = Paths(entries, tree.Root);
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), files);
    }
}

TEST(ScanIconFiles, WalksDepthFirstInListingOrder)
{
    TempTree tree;
    for (const char* name : {"a.png", "b.png", "c.png"})
        tree.File(name);
    tree.File("sub/x.png");
    tree.File("sub/y.png");
    tree.File("sub/deeper/z.png");
    tree.File("sub/deeper/deepest/w.png");
    tree.File("sub/later/v.png");
    tree.File("sub2/q.png");
    tree.Folder("sub2/empty");
    IconEntries entries;
    ScanIconFiles(tree.Root, WalkOptions(), entries);

    // expected order built from the system's own listings, depth-first, pre-order
    std::vector<std::string> expected;
    // The lambda calls itself, so it needs a named std::function type; with auto it could not be
    // used in its own initializer.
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
    // Vectors are compared here, so order counts: the files below sub must come at the place where
    // sub itself is listed, before the names that follow it.
    EXPECT_EQ(Paths(entries, tree.Root), expected);
    for (const IconEntry& entry : entries)
        EXPECT_EQ(entry.FolderPath.back(), '/');
}

TEST(ScanIconFiles, StartFolderForms)
{
    TempTree tree;
    tree.File("real/one.png");
    tree.Link("linked", "real");

    WalkOptions withoutLinks;
    withoutLinks.Links = false;
    IconEntries entries;
    ScanIconFiles(tree / "real", withoutLinks, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FolderPath, tree / "real/");

    entries.clear();
    // Turning links off concerns those met on the way, not the start folder. The entry keeps the
    // path as given, through "linked", and does not resolve it to "real".
    ScanIconFiles(tree / "linked", withoutLinks, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FolderPath, tree / "linked/");

    entries.clear();
    // 20 names of 250 bytes with their slashes make 5,020 bytes, more than the 4,096 of PATH_MAX,
    // so the system refuses this path in a single call.
    std::string overlong = tree.Chain("real", 20, std::string(250, 'n'), "far.png");
    ASSERT_GT(overlong.size(), static_cast<size_t>(PATH_MAX));
    ScanIconFiles(overlong, withoutLinks, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FolderPath, overlong);

    entries.clear();
    ScanIconFiles(tree / "missing", WalkOptions(), entries);
    ScanIconFiles(tree / "real/one.png", WalkOptions(), entries);
    EXPECT_TRUE(entries.empty());
}

TEST(ScanIconFiles, KeepsTheExactBytesOfNames)
{
    TempTree tree;
    const std::string latin1 = "caf\xe9.png";          // not UTF-8
    const std::string beyond = "\xe6\x97\xa5\xe6\x9c\xac\xe2\x82\xac.png"; // "日本€"
    tree.File(latin1);
    // The bytes FF and FE never occur in UTF-8, so a walker that converted or checked folder names
    // would change or lose this path.
    tree.File("\xff\xfe/" + beyond);
    IconEntries entries;
    ScanIconFiles(tree.Root, WalkOptions(), entries);
    std::set<std::string> paths;
    for (const std::string& path : Paths(entries, tree.Root))
        paths.insert(path);
    EXPECT_EQ(paths, (std::set<std::string>{latin1, "\xff\xfe/" + beyond}));
}

// A chain far deeper than the open files allowed and than a small stack holds, with an icon
// on every level: every icon is found.
TEST(ScanIconFiles, DeepChainsNeedFewDescriptorsAndLittleStack)
{
    constexpr int Levels = 3000;
    TempTree tree;
    tree.Chain("chain", Levels, "d", "icon.png");
    // 256 KiB shared by 3000 levels is about 87 bytes each, too little for a nested call per
    // level, and 24 descriptors rule out keeping each folder open.
    IconEntries entries = WalkConfined(tree / "chain", 256u << 10, 24);
    std::set<size_t> depths;
    for (const IconEntry& entry : entries) {
        EXPECT_EQ(entry.FileName, "icon.png");
        // A deeper folder has a longer path, so the length stands for the level.
        depths.insert(entry.FolderPath.size());
    }
    EXPECT_EQ(entries.size(), static_cast<size_t>(Levels));
    EXPECT_EQ(depths.size(), static_cast<size_t>(Levels)) << "one icon from each level";
}

// 2,000 levels of the longest names: a walk that copied the path at every level would need
// half a gigabyte; the paths themselves take one.
TEST(ScanIconFiles, MemoryGrowsWithThePathsNotWithTheirSquare)
{
    TempTree tree;
    std::string bottom = tree.Chain("chain", 2000, std::string(255, 'n'));
    // The path is about 512,000 bytes long, too long for a plain open, so the file is made
    // relative to a descriptor of the bottom folder.
    int fd = OpenFolderPath(AT_FDCWD, bottom, O_RDONLY);
    ASSERT_GE(fd, 0);
    close(openat(fd, "bottom.png", O_WRONLY | O_CREAT, 0644));
    close(fd);
    std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
    long before = StatusKilobytes("VmRSS:");
    IconEntries entries;
    ScanIconFiles(tree / "chain", WalkOptions(), entries);
    long peak = StatusKilobytes("VmHWM:");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FolderPath, bottom);
    printf("[figure] walk of 2000 levels of 255-byte names: peak grew %ld kB\n", peak - before);
    // The limit is 65,536 kB, or 64 MiB: ample room for paths of half a megabyte, yet far below
    // the roughly 512 MB that a copy at each level would add up to.
    EXPECT_LT(peak - before, 64L << 10);
}

// A folder that may be listed but not entered (r--): its entries' status cannot be read,
// so they are left out.
TEST(ScanIconFiles, AnEntryWhoseStatusCannotBeReadIsLeftOut)
{
    TempTree tree;
    // The other user must be able to enter the tree's root, or the walk would find nothing at all.
    chmod(tree.Root.c_str(), 0755);
    tree.File("open/seen.png", MakePng(1, 1));
    tree.File("listonly/unseen.png", MakePng(1, 1));
    tree.Folder("listonly/inner");
    tree.File("listonly/inner/below.png");
    // This comes after the files are made, because without the execute bit an ordinary user could
    // no longer create anything inside. Root passes such checks, hence the unprivileged walk
    // below.
    chmod((tree / "listonly").c_str(), 0444);
    EXPECT_EQ(WalkUnprivileged(tree), (std::set<std::string>{"open/seen.png"}));
}

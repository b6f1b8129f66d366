// Tests of the duplicate search over files that vanish, change or turn unreadable between
// their hash and their comparison.
#include "audit/core/finding_detail.h"
#include "audit/core/audit_root.h"
#include "audit/core/duplicates.h"
#include "audit/core/file_check.h"
#include "scan/core/walker.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The search over the PNG files of folder, with change run between hashing and comparing;
// one line per duplicate, in path order: its name and that of its original.
struct Search {
    std::string Lines;
    DuplicateProbe Probe;
};

Search SearchChangedMeanwhile(const std::string& folder, const std::function<void()>& change,
                              const std::atomic<bool>* stop = nullptr)
{
    IconEntries entries;
    ScanIconFiles(folder, WalkOptions(), entries);
    AuditRoot root(folder);
    root.Stop = stop;
    std::vector<FileCheck> checks(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EntryFolder entryFolder(root, entries[i]);
        CheckIconFile(entryFolder.Fd, entries[i], root, checks[i]);
    }
    Search search;
    search.Probe.BeforeComparing = change;
    FindDuplicates(entries, root, checks, 3, &search.Probe);
    std::vector<std::string> lines;
    for (const FileCheck& check : checks)
        for (const CheckFinding& finding : check.Findings)
            if (finding.Kind == FindingKind::Duplicate)
                lines.push_back(finding.Path.substr(folder.size()) + " = " + FindingDetail(finding).substr(folder.size()));
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        search.Lines += line + "\n";
    return search;
}

void Rewrite(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
}

// Each file that cannot be read again as it was hashed leaves; the others of its group are
// still compared, with the first file that is left as their original, in one round but for
// an original that changed.
TEST(Duplicates, AFileChangedAfterItsHashLeavesAndTheRestGoOn)
{
    std::string png = MakePng(16, 16), other = png;
    other[other.size() - 20] ^= 1;   // same size, other bytes
    const char* names[] = {"a.png", "b.png", "c.png", "d.png", "e.png"};
    struct Case {
        const char* name;
        std::function<void(TempTree&)> change;
        const char* lines;
        size_t rounds;
    };
    const Case cases[] = {
        {"nothing changes", [](TempTree&) {},
         "b.png = a.png\nc.png = a.png\nd.png = a.png\ne.png = a.png\n", 1},
        {"the original removed", [](TempTree& t) { unlink((t / "s/a.png").c_str()); },
         "c.png = b.png\nd.png = b.png\ne.png = b.png\n", 1},
        {"the first two removed",
         [](TempTree& t) { unlink((t / "s/a.png").c_str()); unlink((t / "s/b.png").c_str()); },
         "d.png = c.png\ne.png = c.png\n", 1},
        {"the original rewritten with other bytes", [&](TempTree& t) { Rewrite(t / "s/a.png", other); },
         "c.png = b.png\nd.png = b.png\ne.png = b.png\n", 2},
        {"the original made longer",
         [&](TempTree& t) { Rewrite(t / "s/a.png", png + "x"); },
         "c.png = b.png\nd.png = b.png\ne.png = b.png\n", 1},
        {"a member rewritten with other bytes", [&](TempTree& t) { Rewrite(t / "s/c.png", other); },
         "b.png = a.png\nd.png = a.png\ne.png = a.png\n", 1},
        {"a member replaced by a fifo",
         [](TempTree& t) { unlink((t / "s/d.png").c_str()); mkfifo((t / "s/d.png").c_str(), 0644); },
         "b.png = a.png\nc.png = a.png\ne.png = a.png\n", 1},
        {"all but one removed",
         [&](TempTree& t) { for (const char* n : names) if (n[0] != 'c') unlink((t / "s/" + n).c_str()); },
         "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree run;
        for (const char* name : names)
            run.File(std::string("s/") + name, png);
        Search search = SearchChangedMeanwhile(run / "s/", [&] { c.change(run); });
        EXPECT_EQ(search.Lines, c.lines);
        EXPECT_LE(search.Probe.Rounds, c.rounds);
        EXPECT_LE(search.Probe.Compares, 2 * (std::size(names) - 1));
    }
}

// Thousands of equal files removed after their hash: no duplicates, and no file is read
// again, in one round; not one compare for each pair of them.
TEST(Duplicates, EqualFilesRemovedAfterTheirHashAreComparedNoMore)
{
    TempTree tree;
    std::string png = MakePng(16, 16);
    const int count = 30000;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(tree / ("s/" + std::to_string(i) + ".png"));
        tree.File("s/" + std::to_string(i) + ".png", png);
    }
    Search search = SearchChangedMeanwhile(tree / "s/", [&] {
        for (const std::string& path : paths)
            unlink(path.c_str());
    });
    EXPECT_EQ(search.Lines, "");
    EXPECT_LE(search.Probe.Rounds, 1u);
    EXPECT_EQ(search.Probe.Compares, 0u);
}

// A search told to stop, as the window's is when its rows are no longer shown, reads no
// file again and ends.
TEST(Duplicates, ASearchToldToStopComparesNoMore)
{
    TempTree tree;
    std::string png = MakePng(16, 16);
    for (int i = 0; i < 50; ++i)
        tree.File("s/" + std::to_string(i) + ".png", png);
    std::atomic<bool> stop{false};
    Search search = SearchChangedMeanwhile(tree / "s/", [&] { stop.store(true); }, &stop);
    EXPECT_EQ(search.Lines, "");
    EXPECT_EQ(search.Probe.Rounds, 0u);
    EXPECT_EQ(search.Probe.Compares, 0u);
    // not stopped, the same files are duplicates
    EXPECT_NE(SearchChangedMeanwhile(tree / "s/", [] {}).Lines, "");
}

} // namespace

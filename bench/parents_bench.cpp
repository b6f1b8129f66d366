// Measures the audit of themes whose parents form a dense graph: N themes, each inheriting
// every later one (N² / 2 parent links), one picture each (the same one, so duplicates are
// found too), for N = 100, 200, 400. Reading the graph once and
// searching it for loops once makes the time grow with the links (4 × per doubling of N),
// not faster; the 400 themes are to take under 1 s. The walk of the same tree is the baseline.
#include "svg/core/draw_worker.h"
#include "audit_timing.h"
#include "scan/core/walker.h"
#include "scan/core/work_pool.h"
#include "temp_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 3;
const int Counts[] = {100, 200, 400};

std::string ThemeName(int i)
{
    char name[16];
    snprintf(name, sizeof name, "t%03d", i);
    return name;
}

// count themes below tree's "themes", theme i inheriting i + 1 .. count - 1, one icon each.
std::string MakeThemes(TempTree& tree, int count)
{
    std::string picture = MakePng(16, 16);
    for (int i = 0; i < count; ++i) {
        std::string inherits;
        for (int parent = i + 1; parent < count; ++parent)
            inherits += (inherits.empty() ? "" : ",") + ThemeName(parent);
        std::string theme = "themes/" + ThemeName(i) + "/";
        tree.File(theme + "index.theme", "[Icon Theme]\nName=" + ThemeName(i) + "\nInherits=" + inherits +
                                             "\nDirectories=16\n[16]\nSize=16\nType=Fixed\n");
        tree.File(theme + "16/icon-" + ThemeName(i) + ".png", picture);
    }
    return tree / "themes";
}

double TimeWalk(const std::string& folder)
{
    double start = Now();
    IconEntries entries;
    WalkOptions options;
    options.ExtensionList = "png;svg;xpm;theme";
    ScanIconFiles(folder, options, entries);
    return Now() - start;
}

} // namespace

int main(int argc, char** argv)
{
    // an audit in this process starts this program as its drawing workers
    if (IsDrawWorkerCall(argc, argv))
        return RunDrawWorker(argc, argv);
    printf("cores: %u usable\n", UsableCores());
    // parents are looked for beside the themes; the user's and the system's folders are empty
    TempTree home;
    setenv("HOME", home.Root.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home / "system").c_str(), 1);
    double before = 0;
    for (int count : Counts) {
        TempTree tree;
        std::string folder = MakeThemes(tree, count);
        int status = 0;
        TimeCheck(folder, status);
        std::vector<double> walks, checks;
        for (int round = 0; round < Rounds; ++round) {
            walks.push_back(TimeWalk(folder));
            checks.push_back(TimeCheck(folder, status));
        }
        double walk = *std::min_element(walks.begin(), walks.end());
        double check = *std::min_element(checks.begin(), checks.end());
        printf("%d themes, %d parent links: walk %7.1f ms, audit %7.1f ms (%.1f x the walk)", count,
               count * (count - 1) / 2, walk * 1e3, check * 1e3, check / walk);
        if (before > 0)
            printf(", %.1f x the audit of half as many", check / before);
        printf("%s, status %d\n", count == 400 ? (check < 1.0 ? " (under 1 s)" : " (OVER 1 s)") : "", status);
        before = check;
    }
    return 0;
}

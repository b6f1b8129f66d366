// The file each toolkit returns for an icon name (ReturnedIconFile, and glimmerbox --lookup
// on it) beside what the toolkits themselves return: GTK 2 in this process, GTK 3, GTK 4,
// Qt 5 and Qt 6 through the programs of tests/probes, cell by cell at every size and scale
// asked, on themes built here and on installed themes with parents.
#include "audit/core/icon_lookup.h"
#include "audit/core/lookup_command.h"
#include "gui_fixture.h"
#include "probe_run.h"
#include "sanitizer_build.h"
#include "scan/core/work_pool.h"
#include "temp_tree.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace {

struct Probe {
    Toolkit Of;
    const char* Program;   // "" when its toolkit's development files were missing at the build
};
const Probe Probes[] = {
    {Toolkit::Gtk3, GLIMMER_GTK3_LOOKUP},
    {Toolkit::Gtk4, GLIMMER_GTK4_LOOKUP},
    {Toolkit::Qt5, GLIMMER_QT5_LOOKUP},
    {Toolkit::Qt6, GLIMMER_QT6_LOOKUP},
};

// One cell of the table: a toolkit, a scale, a size, a name.
using CellKey = std::tuple<int, long long, long long, std::string>;
using Cells = std::map<CellKey, std::string>;

struct Asked {
    std::vector<std::string> SearchPath;
    std::string Theme;
    std::vector<std::string> Names;
    std::vector<long long> Sizes;
    std::vector<long long> Scales;
};

std::string Joined(const std::vector<std::string>& folders)
{
    std::string joined;
    for (const std::string& folder : folders)
        joined += (joined.empty() ? "" : ":") + folder;
    return joined;
}

// GTK 2 knows no scale: it is asked at scale 1.
void AskGtk2(const Asked& asked, Cells& cells)
{
    GtkIconTheme* lookup = gtk_icon_theme_new();
    std::vector<const gchar*> path;
    for (const std::string& folder : asked.SearchPath)
        path.push_back(folder.c_str());
    gtk_icon_theme_set_search_path(lookup, path.data(), static_cast<gint>(path.size()));
    gtk_icon_theme_set_custom_theme(lookup, asked.Theme.c_str());
    for (const std::string& name : asked.Names)
        for (long long size : asked.Sizes) {
            GtkIconInfo* info = gtk_icon_theme_lookup_icon(lookup, name.c_str(), static_cast<int>(size),
                                                           static_cast<GtkIconLookupFlags>(0));
            const char* file = info ? gtk_icon_info_get_filename(info) : nullptr;
            cells[CellKey{static_cast<int>(Toolkit::Gtk2), 1, size, name}] = file ? file : "";
            if (info)
                gtk_icon_info_free(info);
        }
    g_object_unref(lookup);
}

// A probe's answers at one scale, one line per name and size.
std::vector<std::string> AskProbe(const char* program, const Asked& asked, long long scale)
{
    std::string lines;
    for (const std::string& name : asked.Names)
        for (long long size : asked.Sizes)
            lines += std::to_string(size) + " " + name + "\n";
    std::vector<std::string> answers;
    EXPECT_TRUE(RunLookupProbe(program, Joined(asked.SearchPath), asked.Theme, scale, lines, answers)) << program;
    EXPECT_EQ(answers.size(), asked.Names.size() * asked.Sizes.size()) << program;
    answers.resize(asked.Names.size() * asked.Sizes.size());
    return answers;
}

// Names per run of a probe: Qt reads the theme again for each line, so the runs side by side
// keep a theme of many names and parents within a bounded time.
constexpr size_t NamesPerRun = 40;

// Every toolkit there is, the probes side by side; GTK 2 has no answer above scale 1.
Cells AskToolkits(const Asked& asked)
{
    Cells cells;
    AskGtk2(asked, cells);
    struct Job {
        const Probe* Asking;
        long long Scale;
        Asked Part;   // some of the names
        std::vector<std::string> Files;
    };
    std::vector<Job> jobs;
    for (const Probe& probe : Probes)
        for (long long scale : asked.Scales)
            for (size_t first = 0; *probe.Program && first < asked.Names.size(); first += NamesPerRun) {
                Asked part = asked;
                part.Names.assign(asked.Names.begin() + first,
                                  asked.Names.begin() + std::min(first + NamesPerRun, asked.Names.size()));
                jobs.push_back(Job{&probe, scale, part, {}});
            }
    RunOnWorkers(jobs.size(), 0,
                 [&](size_t j) { jobs[j].Files = AskProbe(jobs[j].Asking->Program, jobs[j].Part, jobs[j].Scale); });
    for (const Job& job : jobs) {
        size_t at = 0;
        for (const std::string& name : job.Part.Names)
            for (long long size : job.Part.Sizes)
                cells[CellKey{static_cast<int>(job.Asking->Of), job.Scale, size, name}] = job.Files[at++];
    }
    return cells;
}

// The same cells from ReturnedIconFile, for the toolkits that were asked.
Cells LookUp(const Asked& asked, const Cells& asking)
{
    IconSearch search = NewIconSearch(asked.SearchPath);
    Cells cells;
    for (const auto& cell : asking) {
        Toolkit toolkit = static_cast<Toolkit>(std::get<0>(cell.first));
        cells[cell.first] = ReturnedIconFile(search, toolkit, asked.Theme, std::get<3>(cell.first),
                                             std::get<2>(cell.first), std::get<1>(cell.first))
                                .Path;
    }
    return cells;
}

std::string CellName(const CellKey& key)
{
    return std::string(ToolkitName(static_cast<Toolkit>(std::get<0>(key)))) + " " + std::get<3>(key) + " at " +
           std::to_string(std::get<2>(key)) + " scale " + std::to_string(std::get<1>(key));
}

// Each differing cell counted, the first of each toolkit and name named.
size_t ExpectSameCells(const Cells& toolkits, const Cells& ours, const std::string& what)
{
    size_t differ = 0;
    std::set<std::pair<int, std::string>> firstOf;
    for (const auto& cell : toolkits) {
        auto found = ours.find(cell.first);
        std::string mine = found == ours.end() ? "(not asked)" : found->second;
        if (mine == cell.second)
            continue;
        // the first difference of each toolkit and name
        ++differ;
        if (firstOf.insert({std::get<0>(cell.first), std::get<3>(cell.first)}).second)
            ADD_FAILURE() << what << ": " << CellName(cell.first) << ": the toolkit returns \"" << cell.second
                          << "\", the lookup \"" << mine << "\"";
    }
    EXPECT_EQ(differ, 0u) << what << ": of " << toolkits.size() << " cells";
    return differ;
}

void SkipMissingProbes()
{
    for (const Probe& probe : Probes)
        if (!*probe.Program)
            std::printf("%s not asked: its development files were not installed at the build\n",
                        ToolkitName(probe.Of));
}

std::string Fixed(const std::string& folder, int size, const std::string& more = "")
{
    return "[" + folder + "]\nSize=" + std::to_string(size) + "\nType=Fixed\n" + more;
}

const char Svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>\n";

// Two search folders. Child inherits Parent and Other; Parent's and Other's parent is
// hicolor alone, which Qt meets before Other; Other has a folder that Directories leaves out. hicolor's index lies in the first folder, its
// second folder of that name in the other one.
void BuildFixtureThemes(TempTree& tree)
{
    tree.File("one/Child/index.theme",
              "[Icon Theme]\nName=Child\nInherits=Parent,Other\n"
              "Directories=actions/96,actions/scalable,22x22/apps,32x32/apps,16x16/apps\n"
              "ScaledDirectories=22x22@2/apps\n" +
                  Fixed("actions/96", 96) +
                  "[actions/scalable]\nSize=96\nType=Scalable\nMinSize=8\nMaxSize=512\n" + Fixed("22x22/apps", 22) +
                  Fixed("22x22@2/apps", 22, "Scale=2\n") + "[32x32/apps]\nSize=32\nType=Threshold\nThreshold=4\n" +
                  Fixed("16x16/apps", 16));
    for (const char* name : {"faenza", "x-symbolic", "dangling", "a-b", "z", "q-r", "q-symbolic"})
        tree.File(std::string("one/Child/actions/scalable/") + name + ".svg", Svg);
    tree.File("one/Child/actions/96/faenza.png", MakePng(96, 96));
    tree.File("one/Child/22x22/apps/scaled.png", MakePng(22, 22));
    tree.File("one/Child/22x22@2/apps/scaled.png", MakePng(44, 44));
    tree.File("one/Child/22x22/apps/only22.png", MakePng(22, 22));
    tree.File("one/Child/32x32/apps/threshold.png", MakePng(32, 32));
    tree.File("one/Child/22x22/apps/threshold.png", MakePng(22, 22));
    tree.File("one/Child/16x16/apps/xpm.xpm", "/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n");
    tree.File("one/Child/16x16/apps/y-symbolic.symbolic.png", MakePng(16, 16));
    tree.File("one/Child/16x16/apps/y-symbolic.svg", Svg);
    tree.Link("one/Child/16x16/apps/dangling.png", "nowhere.png");
    tree.File("one/Parent/index.theme", "[Icon Theme]\nName=Parent\nDirectories=48x48/apps\n" + Fixed("48x48/apps", 48));
    tree.File("one/Parent/48x48/apps/parent.png", MakePng(48, 48));
    tree.File("one/Parent/48x48/apps/faenza.png", MakePng(48, 48));
    tree.File("one/Other/index.theme", "[Icon Theme]\nName=Other\nDirectories=24x24/apps\n" + Fixed("24x24/apps", 24) +
                                           Fixed("unlisted", 24));
    tree.File("one/Other/unlisted/unlisted.png", MakePng(24, 24));
    // GTK drops these two, parents and all; Qt takes them
    tree.File("one/Rejected/index.theme",
              "[Icon Theme]\nName=Rejected\nnot a key\nInherits=Parent\nDirectories=16\n" + Fixed("16", 16));
    tree.File("one/Rejected/16/rejected.png", MakePng(16, 16));
    tree.File("one/NoDirectories/index.theme", "[Icon Theme]\nName=NoDirectories\nInherits=Parent\n" + Fixed("16", 16));
    tree.File("one/NoDirectories/16/rejected.png", MakePng(16, 16));
    tree.File("one/Other/24x24/apps/other.png", MakePng(24, 24));
    tree.File("one/hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,scalable/apps\n" + Fixed("16x16/apps", 16) +
                  "[scalable/apps]\nSize=16\nType=Scalable\nMinSize=1\nMaxSize=256\n");
    tree.File("one/hicolor/16x16/apps/other.png", MakePng(16, 16));
    tree.File("one/hicolor/16x16/apps/hi.png", MakePng(16, 16));
    tree.File("one/hicolor/scalable/apps/hi.svg", Svg);
    tree.File("one/hicolor/16x16/apps/both.png", MakePng(16, 16));
    tree.File("two/hicolor/16x16/apps/both.png", MakePng(16, 16));
    tree.File("two/hicolor/16x16/apps/second.png", MakePng(16, 16));
    tree.File("one/hicolor/scalable/apps/bothsvg.svg", Svg);
    tree.File("two/hicolor/scalable/apps/bothsvg.svg", Svg);
    tree.File("two/hicolor/scalable/apps/second.svg", Svg);
    tree.File("one/loose.png", MakePng(20, 20));
    tree.File("two/loose2.svg", Svg);
}

const std::vector<std::string> FixtureNames = {
    "faenza", "scaled", "only22", "threshold", "parent", "other", "hi", "both", "second", "loose", "loose2",
    "xpm", "dangling", "x-symbolic", "y-symbolic", "z-symbolic", "a-b-c", "a-b-symbolic", "q-r-symbolic", "bothsvg", "unlisted", "rejected", "missing"};

TEST(IconLookup, FixtureThemesAgreeWithEveryToolkit)
{
    SkipMissingProbes();
    TempTree tree;
    BuildFixtureThemes(tree);
    Asked asked{{tree / "one", tree / "two"}, "Child", FixtureNames, {}, {1, 2, 3}};
    for (long long size = 1; size <= 600; size += size < 64 ? 1 : 7)
        asked.Sizes.push_back(size);
    // Other inherits nothing, and still has hicolor
    for (const char* theme : {"Child", "Other", "Rejected", "NoDirectories"}) {
        asked.Theme = theme;
        Cells toolkits = AskToolkits(asked);
        ExpectSameCells(toolkits, LookUp(asked, toolkits), theme);
    }
}

// glimmerbox --lookup --format=json writes the cells of ReturnedIconFile.
TEST(IconLookup, TheCommandWritesEachCell)
{
    TempTree tree;
    BuildFixtureThemes(tree);
    std::vector<std::string> path{tree / "one/", tree / "two/"};
    IconSearch search = NewIconSearch(path);
    for (const char* name : {"faenza", "scaled", "other", "loose"}) {
        std::string command = std::string(GLIMMER_BINARY) + " --lookup " + name + " --format=json --search-path=" +
                              tree / "two" + " " + tree / "one/Child";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::vector<std::string> lines;
        char line[4096];
        while (fgets(line, sizeof line, pipe))
            lines.push_back(line);
        EXPECT_EQ(pclose(pipe), 0) << name;
        std::vector<std::string> expected;
        for (long long scale : LookupScales)
            for (long long size : LookupSizes)
                for (int t = 0; t < ToolkitCount; ++t) {
                    ReturnedIcon returned =
                        ReturnedIconFile(search, static_cast<Toolkit>(t), "Child", name, size, scale);
                    std::string file = returned.Path.empty() ? "null" : "\"" + returned.Path + "\"";
                    std::string from = returned.ScaledFrom ? std::to_string(returned.ScaledFrom) : "null";
                    expected.push_back("{\"size\": " + std::to_string(size) + ", \"scale\": " +
                                       std::to_string(scale) + ", \"toolkit\": \"" +
                                       ToolkitName(static_cast<Toolkit>(t)) + "\", \"file\": " + file +
                                       ", \"scaled_from\": " + from + "}\n");
                }
        EXPECT_EQ(lines, expected) << name;
    }
}

// What the cells say of the pictures: drawn at another size, or no answer at all.
TEST(IconLookup, CellsTellScaledPicturesAndMissingAnswers)
{
    TempTree tree;
    BuildFixtureThemes(tree);
    IconSearch search = NewIconSearch({tree / "one", tree / "two"});
    struct Case {
        Toolkit Of;
        const char* Name;
        long long Size, Scale;
        const char* File;   // below the tree; "" for none
        long long ScaledFrom;
        bool Answered;
    } cases[] = {
        {Toolkit::Gtk3, "scaled", 22, 1, "one/Child/22x22/apps/scaled.png", 0, true},
        {Toolkit::Gtk3, "scaled", 24, 1, "one/Child/22x22/apps/scaled.png", 22, true},
        {Toolkit::Gtk3, "scaled", 22, 2, "one/Child/22x22@2/apps/scaled.png", 0, true},
        {Toolkit::Gtk3, "scaled", 24, 2, "one/Child/22x22@2/apps/scaled.png", 44, true},
        {Toolkit::Qt6, "scaled", 16, 2, "one/Child/22x22/apps/scaled.png", 22, true},
        {Toolkit::Gtk2, "scaled", 22, 2, "", 0, false},
        {Toolkit::Gtk3, "faenza", 128, 1, "one/Child/actions/scalable/faenza.svg", 0, true},
        {Toolkit::Gtk2, "loose", 16, 1, "one/loose.png", 20, true},
        {Toolkit::Gtk3, "missing", 16, 1, "", 0, true},
    };
    for (const Case& c : cases) {
        ReturnedIcon returned = ReturnedIconFile(search, c.Of, "Child", c.Name, c.Size, c.Scale);
        std::string what = std::string(ToolkitName(c.Of)) + " " + c.Name + " " + std::to_string(c.Size);
        EXPECT_EQ(returned.Path, *c.File ? tree / c.File : "") << what;
        EXPECT_EQ(returned.ScaledFrom, c.ScaledFrom) << what;
        EXPECT_EQ(returned.Answered, c.Answered) << what;
    }
}

// A search folder of links to every installed theme's entries but its icon-theme.cache:
// with a cache, Qt meets a theme's folders in the cache's order, which lookup leaves aside.
std::string CachelessFarm(TempTree& farm, const std::string& icons, const std::vector<std::string>& themes)
{
    for (const std::string& theme : themes) {
        DIR* dir = opendir((icons + theme).c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "icon-theme.cache")
                farm.Link("icons/" + theme + "/" + name, icons + theme + "/" + name);
        }
        if (dir)
            closedir(dir);
    }
    return farm / "icons";
}

// The icon names of a theme's listed folders, as lookup knows them.
std::set<std::string> NamesOf(IconSearch& search, const std::string& theme)
{
    std::set<std::string> names;
    size_t index = ThemeChain(search, Toolkit::Gtk3, theme).front();
    const SearchedTheme& found = search.Themes[index];
    for (const ListedFolder& folder : found.Rules.Folders) {
        DIR* dir = opendir((found.Bases.front() + folder.Name).c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            std::string name = entry->d_name;
            size_t dot = name.rfind('.');
            if (dot != std::string::npos && dot > 0 && name.find(".symbolic.") == std::string::npos &&
                (name.substr(dot) == ".png" || name.substr(dot) == ".svg"))
                names.insert(name.substr(0, dot));
        }
        if (dir)
            closedir(dir);
    }
    return names;
}

// count names spread evenly over names
std::vector<std::string> Spread(const std::set<std::string>& names, size_t count)
{
    std::vector<std::string> all(names.begin(), names.end()), picked;
    for (size_t i = 0; i < count && i < all.size(); ++i)
        picked.push_back(all[i * all.size() / std::min(count, all.size())]);
    return picked;
}

constexpr size_t NamesPerTheme = 200;

// Installed themes with parents, two hundred names each at the command's sizes and scales:
// three quarters of the theme's own names, the rest of its parents' alone.
TEST(IconLookup, InstalledThemesAgreeWithEveryToolkit)
{
#if GLIMMER_ASAN
    GTEST_SKIP() << "the installed themes are asked in the plain build";
#endif
    SkipMissingProbes();
    const std::string icons = "/usr/share/icons/";
    std::vector<std::string> all;
    DIR* dir = opendir(icons.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        struct stat st;
        if (entry->d_name[0] != '.' && stat((icons + entry->d_name + "/index.theme").c_str(), &st) == 0)
            all.push_back(entry->d_name);
    }
    if (dir)
        closedir(dir);
    TempTree farm;
    std::string searchFolder = CachelessFarm(farm, icons, all);
    size_t asked = 0;
    for (const char* theme : {"Faenza-Ambiance", "Moka", "Papirus-Dark", "elementary-xfce-darker", "nuoveXT2",
                              "menta"}) {
        if (std::find(all.begin(), all.end(), theme) == all.end())
            continue;
        IconSearch search = NewIconSearch({searchFolder});
        std::vector<size_t> chain = ThemeChain(search, Toolkit::Gtk3, theme);
        std::set<std::string> own = NamesOf(search, theme), inherited;
        for (size_t i = 1; i < chain.size(); ++i)
            for (const std::string& name : NamesOf(search, search.Themes[chain[i]].Name))
                if (!own.count(name))
                    inherited.insert(name);
        std::vector<std::string> names = Spread(own, NamesPerTheme * 3 / 4);
        for (const std::string& name : Spread(inherited, NamesPerTheme - names.size()))
            names.push_back(name);
        Asked request{{searchFolder}, theme, names, {}, {1, 2}};
        request.Sizes.assign(std::begin(LookupSizes), std::end(LookupSizes));
        Cells toolkits = AskToolkits(request);
        size_t differ = ExpectSameCells(toolkits, LookUp(request, toolkits), theme);
        std::printf("[figure] --lookup on %s: %zu names, %zu cells, %zu differ from the toolkits\n", theme,
                    names.size(), toolkits.size(), differ);
        ++asked;
    }
    EXPECT_GE(asked, 5u);
}

} // namespace

// The audit's shadowed and clash lines beside what the toolkits themselves return: GTK 2 in
// this process, GTK 3, GTK 4, Qt 5 and Qt 6 through the programs of tests/probes, on
// themes built here and on every installed theme.
#include "audit/core/icon_name_rule.h"
#include "audit/core/index_rules.h"
#include "audit/core/shadowing.h"
#include "check_run.h"
#include "gui_fixture.h"
#include "probe_run.h"
#include "sanitizer_build.h"
#include "scan/core/work_pool.h"
#include "temp_tree.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <tuple>

namespace {

struct Probe {
    const char* Toolkit;
    const char* Program;   // "" when its toolkit's development files were missing at the build
};
const Probe Probes[] = {
    {"GTK 3", GLIMMER_GTK3_LOOKUP},
    {"GTK 4", GLIMMER_GTK4_LOOKUP},
    {"Qt 5", GLIMMER_QT5_LOOKUP},
    {"Qt 6", GLIMMER_QT6_LOOKUP},
};
const char* const ToolkitOrder[] = {"GTK 2", "GTK 3", "GTK 4", "Qt 5", "Qt 6"};

struct Request {
    long long Size;
    long long Scale;
    std::string Name;
};

// The file GTK 2 returns for each request, "" for none; GTK 2 knows no scale.
std::vector<std::string> AskGtk2(const std::string& searchFolder, const std::string& theme,
                                 const std::vector<Request>& requests)
{
    GtkIconTheme* lookup = gtk_icon_theme_new();
    const gchar* path[] = {searchFolder.c_str()};
    gtk_icon_theme_set_search_path(lookup, path, 1);
    gtk_icon_theme_set_custom_theme(lookup, theme.c_str());
    std::vector<std::string> files;
    for (const Request& request : requests) {
        GtkIconInfo* info = gtk_icon_theme_lookup_icon(lookup, request.Name.c_str(), static_cast<int>(request.Size),
                                                       static_cast<GtkIconLookupFlags>(0));
        const char* file = info ? gtk_icon_info_get_filename(info) : nullptr;
        files.push_back(file ? file : "");
        if (info)
            gtk_icon_info_free(info);
    }
    g_object_unref(lookup);
    return files;
}

// The probe's answers to requests of one scale, one line each.
std::vector<std::string> AskProbe(const char* program, const std::string& searchFolder, const std::string& theme,
                                  long long scale, const std::vector<Request>& requests)
{
    std::string lines;
    for (const Request& request : requests)
        lines += std::to_string(request.Size) + " " + request.Name + "\n";
    std::vector<std::string> answers;
    EXPECT_TRUE(RunLookupProbe(program, searchFolder, theme, scale, lines, answers)) << program;
    EXPECT_EQ(answers.size(), requests.size()) << program;
    answers.resize(requests.size());
    return answers;
}

// answers[request][toolkit] for every toolkit of ToolkitOrder that is there ("" for none).
using Answers = std::vector<std::map<std::string, std::string>>;

// Each distinct request is asked once; the probes run side by side.
Answers AskToolkits(const std::string& searchFolder, const std::string& theme, const std::vector<Request>& requests,
                    bool withGtk2)
{
    std::map<std::tuple<long long, long long, std::string>, size_t> distinct;
    std::vector<Request> asked;
    std::vector<size_t> askedAs;
    for (const Request& request : requests) {
        auto found = distinct.emplace(std::make_tuple(request.Scale, request.Size, request.Name), asked.size());
        if (found.second)
            asked.push_back(request);
        askedAs.push_back(found.first->second);
    }
    Answers answers(asked.size());
    if (withGtk2) {
        std::vector<std::string> gtk2 = AskGtk2(searchFolder, theme, asked);
        for (size_t i = 0; i < asked.size(); ++i)
            answers[i]["GTK 2"] = gtk2[i];
    }
    struct Job {
        const Probe* Asking;
        long long Scale;
        std::vector<size_t> At;
        std::vector<std::string> Files;
    };
    std::vector<Job> jobs;
    for (const Probe& probe : Probes) {
        if (!*probe.Program)
            continue;
        std::map<long long, std::vector<size_t>> byScale;
        for (size_t i = 0; i < asked.size(); ++i)
            byScale[asked[i].Scale].push_back(i);
        for (auto& scale : byScale)
            jobs.push_back(Job{&probe, scale.first, std::move(scale.second), {}});
    }
    RunOnWorkers(jobs.size(), static_cast<unsigned>(jobs.size()), [&](size_t j) {
        std::vector<Request> ofScale;
        for (size_t i : jobs[j].At)
            ofScale.push_back(asked[i]);
        jobs[j].Files = AskProbe(jobs[j].Asking->Program, searchFolder, theme, jobs[j].Scale, ofScale);
    });
    for (const Job& job : jobs)
        for (size_t k = 0; k < job.At.size(); ++k)
            answers[job.At[k]][job.Asking->Toolkit] = job.Files[k];
    Answers byRequest;
    for (size_t at : askedAs)
        byRequest.push_back(answers[at]);
    return byRequest;
}

void SkipMissingProbes()
{
    for (const Probe& probe : Probes)
        if (!*probe.Program)
            std::printf("%s not asked: its development files were not installed at the build\n", probe.Toolkit);
}

// An icon file of a listed folder, and the request its folder's Size and Scale make.
struct ListedFile {
    std::string Path;
    std::string Folder;   // ends with '/'
    Request Asked;
};

bool IsIconFile(const std::string& name, bool pngOnly)
{
    std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
    return extension == ".png" || (!pngOnly && (extension == ".svg" || extension == ".xpm"));
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<ListedFile> ListedFiles(const std::string& themeFolder, bool pngOnly)
{
    std::vector<ListedFile> files;
    std::set<std::string> symbolic;
    for (const ListedFolder& folder : ReadThemeRules(ReadThemeIndex(ReadWhole(themeFolder + "index.theme"))).Folders) {
        if (!folder.Usable)
            continue;
        std::string path = themeFolder + folder.Name + "/";
        DIR* dir = opendir(path.c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            std::string name = entry->d_name;
            if (name.size() > 13 && name.compare(name.size() - 13, 13, ".symbolic.png") == 0)
                symbolic.insert(name.substr(0, name.size() - 13));
            else if (IsIconFile(name, pngOnly) && !IconNameOf(name).empty())
                files.push_back(ListedFile{path + name, path, Request{folder.Size, folder.Scale, IconNameOf(name)}});
        }
        if (dir)
            closedir(dir);
    }
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const ListedFile& file) { return symbolic.count(file.Asked.Name) > 0; }),
                files.end());
    return files;
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/') + 1);
}

// Whether two paths lie in one folder, also where one reaches it through a link.
bool InOneFolder(const std::string& a, const std::string& b)
{
    char* realA = realpath(FolderOf(a).c_str(), nullptr);
    char* realB = realpath(FolderOf(b).c_str(), nullptr);
    bool same = realA && realB ? strcmp(realA, realB) == 0 : FolderOf(a) == FolderOf(b);
    free(realA);
    free(realB);
    return same;
}

// The line the toolkits' answers make for a file: shadowed when none returns it (or a file
// of its own folder, reached through a link or not), clash when some do and others return
// another; "" when all return it.
std::string ExpectedLine(const std::string& path, const std::map<std::string, std::string>& answers)
{
    int own = 0, others = 0;
    std::string detail;
    std::set<std::string> done;
    for (const char* toolkit : ToolkitOrder) {
        auto answer = answers.find(toolkit);
        if (answer == answers.end() || answer->second.empty() || done.count(toolkit))
            continue;
        (InOneFolder(answer->second, path) ? own : others) += 1;
        detail += detail.empty() ? "" : "; ";
        std::string names;
        for (const char* other : ToolkitOrder) {
            auto same = answers.find(other);
            if (same != answers.end() && same->second == answer->second) {
                names += (names.empty() ? "" : ", ") + std::string(other);
                done.insert(other);
            }
        }
        detail += names + ": " + answer->second;
    }
    if (others == 0)
        return "";
    return std::string(own == 0 ? "shadowed" : "clash") + "\t" + path + "\t" + detail;
}

std::vector<std::string> ToolkitLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    std::string line;
    while (std::getline(stream, line))
        if (line.compare(0, 9, "shadowed\t") == 0 || line.compare(0, 6, "clash\t") == 0)
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Fixed(const std::string& folder, int size, const std::string& more = "")
{
    return "[" + folder + "]\nSize=" + std::to_string(size) + "\nType=Fixed\n" + more;
}

const char Svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>\n";
const char Xpm[] = "/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";

struct ThemeCase {
    const char* Name;
    std::string Index;                 // after "[Icon Theme]"
    std::vector<std::string> Files;    // below the theme's folder
};

std::vector<ThemeCase> ThemeCases()
{
    const std::string sixteen = Fixed("a", 16) + Fixed("b", 16) + Fixed("c", 16) + Fixed("d", 16);
    return {
        {"two equal folders", "Directories=a,b\n" + sixteen, {"a/x.png", "b/x.png"}},
        {"two equal folders the other way", "Directories=b,a\n" + sixteen, {"a/x.png", "b/x.png"}},
        {"three equal folders", "Directories=a,c,b\n" + sixteen, {"a/x.png", "b/x.png", "c/x.png"}},
        {"three equal folders by name",
         "Directories=16x16/places,16x16/apps,16x16/actions\n" + Fixed("16x16/apps", 16) + Fixed("16x16/places", 16) +
             Fixed("16x16/actions", 16),
         {"16x16/apps/x.png", "16x16/places/x.png", "16x16/actions/x.png", "16x16/apps/y.png",
          "16x16/actions/y.png"}},
        {"a file in the middle of four equal folders", "Directories=a,b,c,d\n" + sixteen,
         {"a/x.png", "b/x.png", "c/x.png", "d/x.png"}},
        {"a folder listed twice", "Directories=a,b,a\n" + sixteen, {"a/x.png", "b/x.png"}},
        {"near-equal Scalable folders",
         "Directories=96x96/actions,96x96/apps\n[96x96/actions]\nSize=96\nType=Scalable\nMinSize=65\nMaxSize=96\n"
         "[96x96/apps]\nSize=96\nType=Scalable\nMinSize=80\nMaxSize=96\n",
         {"96x96/actions/x.png", "96x96/apps/x.png", "96x96/actions/y.png"}},
        {"near-equal Threshold folders",
         "Directories=a,b,c,d\n[a]\nSize=16\n" + Fixed("b", 16) + "[c]\nSize=18\nThreshold=1\n[d]\nSize=22\n"
                                                                  "Threshold=4\n",
         {"a/x.png", "b/x.png", "c/x.png", "d/x.png", "c/y.png", "d/y.png"}},
        {"Scale 2",
         "Directories=16x16,32x32\nScaledDirectories=16x16@2,32x32@2\n" + Fixed("16x16", 16) +
             Fixed("16x16@2", 16, "Scale=2\n") + Fixed("32x32", 32) + Fixed("32x32@2", 32, "Scale=2\n"),
         {"16x16/x.png", "16x16@2/x.png", "32x32/x.png", "32x32@2/x.png", "16x16@2/y.png", "32x32/y.png"}},
        {"a larger folder before a Scalable one",
         "Directories=s,32,22\n[s]\nSize=16\nType=Scalable\nMinSize=12\nMaxSize=256\n" + Fixed("32", 32) +
             Fixed("22", 22),
         {"s/x.png", "32/x.png", "22/x.png"}},
        {"PNG, SVG and XPM", "Directories=a,b,c,d\n" + sixteen,
         {"a/x.png", "b/x.svg", "c/x.xpm", "d/y.svg", "d/y.png", "a/y.png", "b/z.xpm", "c/z.xpm", "a/w.svg",
          "c/w.svg"}},
        {"a Scalable folder of SVG beside fixed ones",
         "Directories=scalable/apps,16x16/apps,24x24/apps\n[scalable/apps]\nSize=16\nType=Scalable\nMinSize=8\n"
         "MaxSize=512\n" + Fixed("16x16/apps", 16) + Fixed("24x24/apps", 24),
         {"scalable/apps/x.svg", "16x16/apps/x.png", "24x24/apps/x.png"}},
    };
}

TEST(ToolkitLookup, ShadowedAndClashAreWhatEachToolkitReturns)
{
    SkipMissingProbes();
    for (const ThemeCase& c : ThemeCases()) {
        TempTree tree;
        tree.File("icons/theme/index.theme", "[Icon Theme]\nName=theme\n" + c.Index);
        for (const std::string& file : c.Files) {
            std::string name = file.substr(file.rfind('/') + 1);
            std::string extension = name.substr(name.size() - 4);
            tree.File("icons/theme/" + file, extension == ".svg" ? Svg : extension == ".xpm" ? Xpm : MakePng(16, 16));
        }
        std::string themeFolder = tree / "icons/theme/";
        std::vector<ListedFile> files = ListedFiles(themeFolder, false);
        std::vector<Request> requests;
        for (const ListedFile& file : files)
            requests.push_back(file.Asked);
        Answers answers = AskToolkits(tree / "icons", "theme", requests, true);
        std::vector<std::string> expected;
        for (size_t i = 0; i < files.size(); ++i) {
            std::string line = ExpectedLine(files[i].Path, answers[i]);
            if (!line.empty())
                expected.push_back(line);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ToolkitLines(Check({tree / "icons/theme"}).Out), expected) << c.Name;
    }
}

// The shape the issue names: of four equal folders, the two in the middle are returned by none.
TEST(ToolkitLookup, FilesInTheMiddleOfFourEqualFoldersAreShadowed)
{
    TempTree tree;
    tree.File("theme/index.theme", "[Icon Theme]\nDirectories=a,b,c,d\n" + Fixed("a", 16) + Fixed("b", 16) +
                                       Fixed("c", 16) + Fixed("d", 16));
    for (const char* folder : {"a", "b", "c", "d"})
        tree.File(std::string("theme/") + folder + "/x.png", MakePng(16, 16));
    std::string theme = tree / "theme/";
    std::string detail = "GTK 2, GTK 4: " + theme + "a/x.png; GTK 3, Qt 5, Qt 6: " + theme + "d/x.png";
    EXPECT_EQ(ToolkitLines(Check({tree / "theme"}).Out),
              (std::vector<std::string>{"clash\t" + theme + "a/x.png\t" + detail,
                                        "clash\t" + theme + "d/x.png\t" + detail,
                                        "shadowed\t" + theme + "b/x.png\t" + detail,
                                        "shadowed\t" + theme + "c/x.png\t" + detail}));
}

// Two themes whose folder l is a link to one folder outside the audited one: the folder is
// listed once for both, and each theme's lines are what the toolkits return for it, each
// file named as that theme reaches it.
TEST(ToolkitLookup, AFolderLinkedFromTwoThemesIsNamedAsEachReachesIt)
{
    SkipMissingProbes();
    TempTree tree;
    tree.File("outside/x.png", MakePng(16, 16));
    std::vector<std::string> expected;
    for (const char* name : {"B", "C"}) {
        std::string theme = std::string("icons/") + name + "/";
        tree.File(theme + "index.theme", "[Icon Theme]\nDirectories=r,l\n" + Fixed("r", 16) + Fixed("l", 16));
        tree.File(theme + "r/x.png", MakePng(16, 16));
        tree.Link(theme + "l", "../../outside");
        // the audit walks no file outside its folder: only r/x.png is checked
        std::vector<ListedFile> files = ListedFiles(tree / theme, false);
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&](const ListedFile& file) { return file.Folder != tree / theme + "r/"; }),
                    files.end());
        std::vector<Request> requests;
        for (const ListedFile& file : files)
            requests.push_back(file.Asked);
        Answers answers = AskToolkits(tree / "icons", name, requests, true);
        for (size_t i = 0; i < files.size(); ++i) {
            std::string line = ExpectedLine(files[i].Path, answers[i]);
            if (!line.empty())
                expected.push_back(line);
        }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_NE(expected[1].find(tree / "icons/C/l/x.png"), std::string::npos);
    EXPECT_EQ(ToolkitLines(Check({tree / "icons"}).Out), expected);
}

// A theme made of links to every entry of an installed theme but its icon-theme.cache: with
// a cache, Qt meets the folders in the cache's order, which the audit leaves aside.
std::string LinkFarmOf(const std::string& themeFolder, TempTree& farm, const std::string& theme)
{
    DIR* dir = opendir(themeFolder.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "icon-theme.cache")
            farm.Link("icons/" + theme + "/" + name, themeFolder + name);
    }
    if (dir)
        closedir(dir);
    return farm / ("icons/" + theme + "/");
}

std::string InstalledPath(const std::string& path, const std::string& farmTheme, const std::string& themeFolder)
{
    if (path.compare(0, farmTheme.size(), farmTheme) != 0)
        return path;
    return themeFolder + path.substr(farmTheme.size());
}

constexpr size_t LinesAsked = 2000;

// Every installed theme: each shadowed line and two thousand clash lines say what every
// toolkit returns, and every PNG file GTK 3 returns another file for at its folder's size is reported.
// GTK's own symbolic pictures (NAME.symbolic.png) are left out, names and all.
TEST(ToolkitLookup, InstalledThemesAgreeWithEveryToolkit)
{
#if GLIMMER_ASAN
    // the audit of some 150,000 installed files under the sanitizer takes longer than
    // all the other tests together; the plain build asks the toolkits about every theme,
    // and the fixture themes above run here too
    GTEST_SKIP() << "the installed themes are asked in the plain build";
#endif
    SkipMissingProbes();
    const std::string icons = "/usr/share/icons";
    std::vector<std::string> themes;
    DIR* dir = opendir(icons.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        std::string name = entry->d_name;
        struct stat st;
        if (name[0] != '.' && stat((icons + "/" + name + "/index.theme").c_str(), &st) == 0)
            themes.push_back(name);
    }
    if (dir)
        closedir(dir);
    std::sort(themes.begin(), themes.end());
    for (const std::string& theme : themes) {
        std::string themeFolder = icons + "/" + theme + "/";
        if (!ReadThemeRules(ReadThemeIndex(ReadWhole(themeFolder + "index.theme"))).HasDirectories)
            continue;
        std::vector<std::string> reported = ToolkitLines(Check({icons + "/" + theme}).Out);
        std::map<std::string, std::string> reportedByPath;
        std::vector<Request> requests;
        std::vector<std::string> paths;
        std::map<std::string, Request> asked;
        for (const ListedFile& file : ListedFiles(themeFolder, false))
            asked[file.Path] = file.Asked;
        size_t shadowed = 0;
        // every shadowed line, and clash lines evenly spread, up to about LinesAsked of them:
        // Papirus and Moka have tens of thousands, and Qt looks each up on its own
        const size_t step = reported.size() / LinesAsked + 1;
        for (size_t n = 0; n < reported.size(); ++n) {
            const std::string& line = reported[n];
            std::string path = line.substr(line.find('\t') + 1);
            path = path.substr(0, path.find('\t'));
            bool isShadowed = line.compare(0, 9, "shadowed\t") == 0;
            shadowed += isShadowed;
            reportedByPath[path] = line;
            ASSERT_TRUE(asked.count(path)) << line;
            if (!isShadowed && n % step != 0)
                continue;
            requests.push_back(asked[path]);
            paths.push_back(path);
        }
        // the lines name the toolkits' own answers, asked of the theme without its cache
        TempTree farm;
        std::string farmTheme = LinkFarmOf(themeFolder, farm, theme);
        Answers answers = AskToolkits(farm / "icons", theme, requests, true);
        for (auto& request : answers)
            for (auto& answer : request)
                answer.second = InstalledPath(answer.second, farmTheme, themeFolder);
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(reportedByPath[paths[i]], ExpectedLine(paths[i], answers[i])) << theme;
        // and none of GTK 3's is left out
        size_t hidden = 0;
        if (*Probes[0].Program) {
            std::vector<ListedFile> pngFiles = ListedFiles(themeFolder, true);
            std::vector<Request> all;
            for (const ListedFile& file : pngFiles)
                all.push_back(file.Asked);
            std::map<long long, std::vector<size_t>> byScale;
            for (size_t i = 0; i < all.size(); ++i)
                byScale[all[i].Scale].push_back(i);
            for (const auto& scale : byScale) {
                std::vector<Request> ofScale;
                for (size_t i : scale.second)
                    ofScale.push_back(all[i]);
                std::vector<std::string> files = AskProbe(Probes[0].Program, farm / "icons", theme, scale.first, ofScale);
                for (size_t k = 0; k < files.size(); ++k) {
                    files[k] = InstalledPath(files[k], farmTheme, themeFolder);
                    const ListedFile& file = pngFiles[scale.second[k]];
                    if (files[k].empty() || InOneFolder(files[k], file.Path))
                        continue;
                    ++hidden;
                    EXPECT_TRUE(reportedByPath.count(file.Path)) << file.Path << ": GTK 3 returns " << files[k];
                }
            }
        }
        std::printf("[figure] %s: %zu shadowed, %zu clash; GTK 3 returns another file for %zu PNG files\n",
                    theme.c_str(), shadowed, reported.size() - shadowed, hidden);
    }
}

} // namespace

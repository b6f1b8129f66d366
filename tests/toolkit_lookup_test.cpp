// The audit's shadowed and clash lines beside what the toolkits themselves return: GTK 2 in
// this process, GTK 3, GTK 4, Qt 5 and Qt 6 through the programs of tests/probes, on
// themes built here and on every installed theme.
#include "audit/core/icon_name_rule.h"
#include "audit/core/index_rules.h"
#include "audit/core/theme_check.h"
#include "audit/core/toolkit_lookup.h"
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


// The file a path names, also where one reaches its folder through a link.
std::string SameFileKey(const std::string& path)
{
    char* real = realpath(FolderOf(path).c_str(), nullptr);
    std::string key = (real ? std::string(real) + "/" : FolderOf(path)) + path.substr(path.rfind('/') + 1);
    free(real);
    return key;
}

// A request of one name at one size and scale, as the audit's icons name them.
using Asked = std::tuple<std::string, long long, long long>;   // name, size, scale
// What each toolkit returns there, in the order of ToolkitOrder ("" for none).
using Returned = std::vector<std::string>;

Returned ReturnedOf(const std::map<std::string, std::string>& answer, long long scale)
{
    Returned returned;
    for (const char* toolkit : ToolkitOrder) {
        auto found = answer.find(toolkit);
        // GTK 2 asks for no scale: at a higher one it has no answer
        bool none = found == answer.end() || (scale != 1 && std::string(toolkit) == "GTK 2");
        returned.push_back(none ? "" : found->second);
    }
    return returned;
}

// What the audit says of a theme: its shadowed files, and the requests of its clashes with
// what each toolkit returns there.
struct AuditSays {
    std::set<std::string> Shadowed;          // SameFileKey of each
    std::map<Asked, Returned> Clashes;
    std::set<std::string> ClashPaths;
};

AuditSays AuditOf(const std::string& folder)
{
    CheckFindings findings;
    EXPECT_TRUE(CheckThemeFolder(folder, 0, findings));
    AuditSays says;
    for (const CheckFinding& finding : findings) {
        if (finding.Kind == FindingKind::Shadowed)
            says.Shadowed.insert(SameFileKey(finding.Path));
        if (finding.Kind != FindingKind::Clash || !finding.Answers)
            continue;
        says.ClashPaths.insert(finding.Path);
        const ToolkitAnswers& answers = *finding.Answers;
        for (const ClashIcon& icon : answers.Icons)
            for (long long size = icon.FromSize; size <= icon.ToSize; ++size) {
                Returned returned;
                for (size_t file : icon.Returned)
                    returned.push_back(file == NoFile ? "" : answers.Files[file]);
                EXPECT_TRUE(says.Clashes.emplace(Asked{answers.Names[icon.Name], size, icon.Scale}, returned).second)
                    << answers.Names[icon.Name] << " at " << size << " named by two clashes";
            }
    }
    return says;
}

// The folder of the theme a returned file lies in.
const ListedFolder* FolderOfFile(const ThemeRules& rules, const std::string& themeFolder, const std::string& path)
{
    for (const ListedFolder& folder : rules.Folders)
        if (FolderOf(path) == themeFolder + folder.Name + "/")
            return &folder;
    return nullptr;
}

// Whether the toolkits' answers at one request make a clash: files of other bytes, one of
// whose folders serves the request, one of them a file the audit walked.
bool MakesClash(const Returned& returned, long long size, long long scale, const ThemeRules& rules,
                const std::string& themeFolder, const std::set<std::string>& walked)
{
    std::map<std::string, std::string> files;   // by SameFileKey
    for (const std::string& path : returned)
        if (!path.empty())
            files.emplace(SameFileKey(path), path);
    if (files.size() < 2)
        return false;
    bool serves = false, walks = false;
    std::set<std::string> contents;
    for (const auto& file : files) {
        const ListedFolder* folder = FolderOfFile(rules, themeFolder, file.second);
        serves = serves || (folder && ServesForAny(*folder, size, scale));
        walks = walks || walked.count(file.first) > 0;
        contents.insert(ReadWhole(file.second));
    }
    return serves && walks && contents.size() > 1;
}

// Asks every toolkit for every icon name of the theme at every size 1 to 512 and scale 1 to
// 3, and expects the audit of auditFolder (the theme's folder or a folder in it) to say
// what their answers make: shadowed, a file of the audit none returns anywhere; a clash at
// every request where they return files of other bytes, as named in its icons.
void ExpectAuditOfEverySize(const std::string& searchFolder, const std::string& theme, const std::string& auditFolder)
{
    std::string themeFolder = searchFolder + "/" + theme + "/";
    ThemeRules rules = ReadThemeRules(ReadThemeIndex(ReadWhole(themeFolder + "index.theme")));
    std::set<std::string> names, walked;
    for (const ListedFile& file : ListedFiles(themeFolder, false)) {
        names.insert(file.Asked.Name);
        // the walk follows no link to a folder
        struct stat st;
        std::string folder = file.Folder.substr(0, file.Folder.size() - 1);
        if (file.Path.compare(0, auditFolder.size(), auditFolder) == 0 && lstat(folder.c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            walked.insert(SameFileKey(file.Path));
    }
    std::vector<Request> requests;
    for (const std::string& name : names)
        for (long long scale = 1; scale <= 3; ++scale)
            for (long long size = 1; size <= 512; ++size)
                requests.push_back(Request{size, scale, name});
    Answers answers = AskToolkits(searchFolder, theme, requests, true);
    std::set<std::string> returnedAnywhere;
    std::map<Asked, Returned> clashes;
    for (size_t i = 0; i < requests.size(); ++i) {
        Returned returned = ReturnedOf(answers[i], requests[i].Scale);
        // the audit judges the theme as its own folders hold it: a toolkit that goes on to
        // a parent theme returns none of them
        for (std::string& path : returned)
            if (path.compare(0, themeFolder.size(), themeFolder) != 0)
                path.clear();
        for (const std::string& path : returned)
            if (!path.empty())
                returnedAnywhere.insert(SameFileKey(path));
        if (MakesClash(returned, requests[i].Size, requests[i].Scale, rules, themeFolder, walked))
            clashes.emplace(Asked{requests[i].Name, requests[i].Size, requests[i].Scale}, returned);
    }
    std::set<std::string> shadowed;
    for (const std::string& file : walked)
        if (!returnedAnywhere.count(file))
            shadowed.insert(file);
    AuditSays says = AuditOf(auditFolder);
    EXPECT_EQ(says.Shadowed, shadowed) << theme;
    for (auto& clash : says.Clashes)
        for (std::string& path : clash.second)
            path = path.empty() ? "" : SameFileKey(path);
    for (auto& clash : clashes)
        for (std::string& path : clash.second)
            path = path.empty() ? "" : SameFileKey(path);
    EXPECT_EQ(says.Clashes, clashes) << theme;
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
    std::vector<std::pair<std::string, std::string>> Parents = {};   // files below icons/, and their bytes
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
        {"the Faenza shape: a Scalable folder of Size 96 beside a Fixed 96 of the same name",
         "Directories=actions/16,actions/22,actions/96,actions/scalable\n" + Fixed("actions/16", 16) +
             Fixed("actions/22", 22) + Fixed("actions/96", 96) +
             "[actions/scalable]\nSize=96\nType=Scalable\nMinSize=8\nMaxSize=512\n",
         {"actions/16/add.png", "actions/22/add.png", "actions/96/add.png", "actions/scalable/add.svg",
          "actions/22/lock.png", "actions/22/lock.xpm", "actions/scalable/lock.svg"}},
        {"Threshold folders of overlapping ranges",
         "Directories=t16,t20,t24\n[t16]\nSize=16\nThreshold=4\n[t20]\nSize=20\nThreshold=3\n"
         "[t24]\nSize=24\nThreshold=6\nType=Threshold\n",
         {"t16/x.png", "t20/x.png", "t24/x.png", "t16/y.png", "t24/y.png"}},
        {"Scale 2 and 3",
         "Directories=24\nScaledDirectories=24@2,24@3,48@2\n" + Fixed("24", 24) + Fixed("24@2", 24, "Scale=2\n") +
             Fixed("24@3", 24, "Scale=3\n") + Fixed("48@2", 48, "Scale=2\n"),
         {"24/x.png", "24@2/x.png", "24@3/x.png", "48@2/x.png", "24@3/y.png", "24/y.png"}},
        {"equal bytes in equal folders are no clash", "Directories=a,b,c\n" + sixteen,
         {"a/same.png", "b/same.png", "c/same.png", "a/x.png", "b/x.png"}},
        {"a theme that inherits another and hicolor", "Inherits=parent\nDirectories=a,b\n" + sixteen,
         {"a/x.png", "b/x.png", "b/only.xpm"},
         {{"parent/index.theme", "[Icon Theme]\nInherits=hicolor\nDirectories=a\n" + Fixed("a", 16)},
          {"parent/a/x.png", MakePng(16, 16)},
          {"parent/a/only.png", MakePng(16, 16)},
          {"hicolor/index.theme", "[Icon Theme]\nDirectories=16x16/apps\n" + Fixed("16x16/apps", 16)},
          {"hicolor/16x16/apps/only.png", MakeCheckerPng(16, 1)}}},
        {"a Scalable folder of SVG beside fixed ones",
         "Directories=scalable/apps,16x16/apps,24x24/apps\n[scalable/apps]\nSize=16\nType=Scalable\nMinSize=8\n"
         "MaxSize=512\n" + Fixed("16x16/apps", 16) + Fixed("24x24/apps", 24),
         {"scalable/apps/x.svg", "16x16/apps/x.png", "24x24/apps/x.png"}},
    };
}

TEST(ToolkitLookup, ShadowedAndClashAreWhatEachToolkitReturnsAtEverySize)
{
    SkipMissingProbes();
    for (const ThemeCase& c : ThemeCases()) {
        TempTree tree;
        tree.File("icons/theme/index.theme", "[Icon Theme]\nName=theme\n" + c.Index);
        int made = 0;
        for (const std::string& file : c.Files) {
            std::string name = file.substr(file.rfind('/') + 1);
            std::string extension = name.substr(name.size() - 4);
            // a file named "same" holds the bytes of every other such file; the other PNG files
            // differ, mostly
            bool same = name.compare(0, 4, "same") == 0;
            int shade = made % 2, level = made / 2 % 10;
            made += !same;
            tree.File("icons/theme/" + file, extension == ".svg"   ? Svg
                                             : extension == ".xpm" ? Xpm
                                             : same                 ? MakePng(16, 16)
                                                                    : MakeCheckerPng(16, shade, level));
        }
        for (const auto& parent : c.Parents)
            tree.File("icons/" + parent.first, parent.second);
        SCOPED_TRACE(c.Name);
        ExpectAuditOfEverySize(tree / "icons", "theme", tree / "icons/theme");
    }
}

// The shape the issue names: of four equal folders, the two in the middle are returned by none,
// and the first and the last are one clash, its path the first of them.
TEST(ToolkitLookup, FilesInTheMiddleOfFourEqualFoldersAreShadowed)
{
    TempTree tree;
    tree.File("theme/index.theme", "[Icon Theme]\nDirectories=a,b,c,d\n" + Fixed("a", 16) + Fixed("b", 16) +
                                       Fixed("c", 16) + Fixed("d", 16));
    int shade = 0;
    for (const char* folder : {"a", "b", "c", "d"})
        tree.File(std::string("theme/") + folder + "/x.png", MakeCheckerPng(16, shade++));
    std::string theme = tree / "theme/";
    std::vector<std::string> lines = ToolkitLines(Check({tree / "theme"}).Out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "clash\t" + theme + "a\tat 16 (scale 1): GTK 2, GTK 4 take a; GTK 3, Qt 5, Qt 6 take d | "
                        "at 8 (scale 2): GTK 3, Qt 5, Qt 6 take d; GTK 4 takes a; 1 icon: x");
    EXPECT_EQ(lines[1].substr(0, lines[1].find('\t', 10)), "shadowed\t" + theme + "b/x.png");
    EXPECT_EQ(lines[2].substr(0, lines[2].find('\t', 10)), "shadowed\t" + theme + "c/x.png");
}

// Two themes whose folder l is a link to one folder outside the audited one: the folder is
// listed once for both, and each theme's findings are what the toolkits return for it.
TEST(ToolkitLookup, AFolderLinkedFromTwoThemesIsNamedAsEachReachesIt)
{
    SkipMissingProbes();
    TempTree tree;
    tree.File("outside/x.png", MakeCheckerPng(16, 1));
    for (const char* name : {"B", "C"}) {
        std::string theme = std::string("icons/") + name + "/";
        tree.File(theme + "index.theme", "[Icon Theme]\nDirectories=r,l\n" + Fixed("r", 16) + Fixed("l", 16));
        tree.File(theme + "r/x.png", MakePng(16, 16));
        tree.Link(theme + "l", "../../outside");
    }
    for (const char* name : {"B", "C"}) {
        SCOPED_TRACE(name);
        ExpectAuditOfEverySize(tree / "icons", name, tree / (std::string("icons/") + name));
    }
    std::string outs = Check({tree / "icons"}).Out;
    EXPECT_NE(outs.find("clash\t" + tree / "icons/B/r\t"), std::string::npos) << outs;
    EXPECT_NE(outs.find("clash\t" + tree / "icons/C/r\t"), std::string::npos) << outs;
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


constexpr size_t IconsAsked = 2000;


// Every installed theme: no toolkit returns a shadowed file at any size 8 to 512 its folder
// serves, at scale 1 or 2; a clash's icons (two thousand of them, evenly spread) are what
// the toolkits return at the first and last size of each, files of other bytes. GTK's own
// symbolic pictures (NAME.symbolic.png) are left out, names and all.
TEST(ToolkitLookup, InstalledThemesAgreeWithEveryToolkit)
{
#if GLIMMER_ASAN
    // the audit of some 250,000 installed files under the sanitizer takes longer than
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
        ThemeRules rules = ReadThemeRules(ReadThemeIndex(ReadWhole(themeFolder + "index.theme")));
        if (!rules.HasDirectories)
            continue;
        CheckFindings findings;
        ASSERT_TRUE(CheckThemeFolder(icons + "/" + theme, 0, findings));
        std::vector<Request> requests;
        std::vector<std::string> shadowedOf;            // per request: the shadowed file, or ""
        std::vector<Returned> clashSays;                // per request: what the clash says
        size_t shadowed = 0, clashes = 0, iconCount = 0;
        for (const CheckFinding& finding : findings)
            if (finding.Kind == FindingKind::Clash && finding.Answers)
                iconCount += finding.Answers->Icons.size();
        const size_t step = iconCount / IconsAsked + 1;
        size_t n = 0;
        for (const CheckFinding& finding : findings) {
            if (finding.Kind == FindingKind::Shadowed) {
                ++shadowed;
                const ListedFolder* folder = FolderOfFile(rules, themeFolder, finding.Path);
                ASSERT_TRUE(folder) << finding.Path;
                for (long long scale = 1; scale <= 2; ++scale)
                    for (long long size = 8; size <= 512; ++size)
                        if (ServesForAny(*folder, size, scale)) {
                            requests.push_back(Request{size, scale, IconNameOf(finding.Path.substr(finding.Path.rfind('/') + 1))});
                            shadowedOf.push_back(finding.Path);
                            clashSays.emplace_back();
                        }
            }
            if (finding.Kind != FindingKind::Clash || !finding.Answers)
                continue;
            ++clashes;
            const ToolkitAnswers& answers = *finding.Answers;
            for (const ClashIcon& icon : answers.Icons) {
                if (n++ % step != 0)
                    continue;
                Returned says;
                for (size_t file : icon.Returned)
                    says.push_back(file == NoFile ? "" : SameFileKey(answers.Files[file]));
                std::set<std::string> contents;
                for (const std::string& path : says)
                    if (!path.empty())
                        contents.insert(ReadWhole(path));
                EXPECT_GT(contents.size(), 1u) << finding.Path << ": a clash of equal bytes";
                for (long long size : {icon.FromSize, icon.ToSize}) {
                    requests.push_back(Request{size, icon.Scale, answers.Names[icon.Name]});
                    shadowedOf.emplace_back();
                    clashSays.push_back(says);
                }
            }
        }
        // the toolkits' own answers, asked of the theme without its cache
        TempTree farm;
        LinkFarmOf(themeFolder, farm, theme);
        Answers answers = AskToolkits(farm / "icons", theme, requests, true);
        for (size_t i = 0; i < requests.size(); ++i) {
            Returned returned = ReturnedOf(answers[i], requests[i].Scale);
            for (std::string& path : returned)
                path = path.empty() ? "" : SameFileKey(path);
            if (!shadowedOf[i].empty()) {
                EXPECT_EQ(std::count(returned.begin(), returned.end(), SameFileKey(shadowedOf[i])), 0)
                    << shadowedOf[i] << " is returned at " << requests[i].Size << " (scale " << requests[i].Scale << ")";
                continue;
            }
            EXPECT_EQ(returned, clashSays[i]) << theme << ": " << requests[i].Name << " at " << requests[i].Size
                                              << " (scale " << requests[i].Scale << ")";
        }
        std::printf("[figure] %s: %zu shadowed, %zu clash, %zu requests asked\n", theme.c_str(), shadowed, clashes,
                    requests.size());
    }
}

} // namespace

// The standard names a theme lacks: the table beside icon-naming-utils' spelling, the
// missing-name lines on small themes, and on every installed theme beside what GTK 3's
// has_icon and Qt 5's QIcon::hasThemeIcon answer through the programs of tests/probes.
#include "audit/core/icon_naming_table.h"
#include "audit/core/missing_names.h"
#include "audit/core/theme_check.h"
#include "audit/core/theme_layout.h"
#include "audit/core/theme_names.h"
#include "probe_answers.h"
#include "scan/core/work_pool.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

const char MappingFile[] = "/usr/share/icon-naming-utils/legacy-icon-mapping.xml";
const char InstalledThemes[] = "/usr/share/icons/";

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The text between `before` and the next quote, at each place `before` stands after from.
std::string QuotedAfter(const std::string& text, const std::string& before, size_t at)
{
    size_t start = at + before.size();
    return text.substr(start, text.find('"', start) - start);
}

// name → the context folder ("actions", "apps", ...) of each icon of the mapping file.
std::map<std::string, std::string> MappedNames(const std::string& xml)
{
    std::map<std::string, std::string> names;
    std::string context;
    for (size_t at = 0; (at = xml.find('<', at)) != std::string::npos; ++at) {
        if (xml.compare(at, 14, "<context dir=\"") == 0)
            context = QuotedAfter(xml, "<context dir=\"", at);
        else if (xml.compare(at, 12, "<icon name=\"") == 0)
            names[QuotedAfter(xml, "<icon name=\"", at)] = context;
    }
    return names;
}

// The folder name a context of the standard is installed under.
std::string FolderOfContext(const std::string& context)
{
    if (context == "Applications")
        return "apps";
    std::string folder;
    for (char c : context)
        folder += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return folder;
}

// Whether a and b differ by one letter left out, put in, changed or two swapped.
bool OneEditApart(const std::string& a, const std::string& b)
{
    if (a == b)
        return false;
    const std::string& longer = a.size() >= b.size() ? a : b;
    const std::string& shorter = a.size() >= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1)
        return false;
    size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i])
        ++i;
    if (longer.size() > shorter.size())
        return longer.compare(i + 1, std::string::npos, shorter, i, std::string::npos) == 0;
    if (longer.compare(i + 1, std::string::npos, shorter, i + 1, std::string::npos) == 0)
        return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.compare(i + 2, std::string::npos, b, i + 2) == 0;
}

TEST(MissingNames, TheTableIsSpelledAsIconNamingUtilsSpellsIt)
{
    std::map<std::string, std::string> mapped = MappedNames(ReadWhole(MappingFile));
    ASSERT_GT(mapped.size(), 200u) << MappingFile << " (icon-naming-utils) is not installed";
    size_t count = 0, shared = 0;
    const StandardIconName* names = StandardIconNames(count);
    std::set<std::string> table;
    std::set<std::pair<std::string, std::string>> apart;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(table.insert(names[i].Name).second) << names[i].Name << " twice";
        auto found = mapped.find(names[i].Name);
        if (found != mapped.end()) {
            ++shared;
            EXPECT_EQ(found->second, FolderOfContext(names[i].Context)) << names[i].Name;
            continue;
        }
        for (const auto& other : mapped)
            if (other.second == FolderOfContext(names[i].Context) && OneEditApart(names[i].Name, other.first))
                apart.emplace(names[i].Name, other.first);
    }
    EXPECT_GT(shared, 200u);
    // the mapping file keeps two spellings of the standard's earlier versions; the
    // standard, and the installed themes, spell them as the table does
    std::set<std::pair<std::string, std::string>> older = {{"face-embarrassed", "face-embarassed"},
                                                          {"mail-mark-notjunk", "mail-mark-not-junk"}};
    EXPECT_EQ(apart, older);
}

struct Tree {
    TempTree Root;
    void Theme(const std::string& name, const std::string& keys, const std::vector<std::string>& icons)
    {
        Root.File(name + "/index.theme", "[Icon Theme]\nName=" + name + "\n" + keys +
                                             "Directories=16x16/actions\n[16x16/actions]\nSize=16\nContext=Actions\n");
        for (const std::string& icon : icons)
            Root.File(name + "/16x16/actions/" + icon, "");
    }
};

// the missing-name details of each theme, by the theme's index.theme
std::map<std::string, std::set<std::string>> MissingOf(const CheckFindings& findings)
{
    std::map<std::string, std::set<std::string>> missing;
    for (const CheckFinding& finding : findings)
        if (finding.Kind == FindingKind::MissingName)
            missing[finding.Path].insert(finding.Detail);
    return missing;
}

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnvironment {
    std::string Name, Old;
    bool Had;
    ScopedEnvironment(const char* name, const std::string& value) : Name(name), Had(getenv(name) != nullptr)
    {
        Old = Had ? getenv(name) : "";
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { Had ? setenv(Name.c_str(), Old.c_str(), 1) : unsetenv(Name.c_str()); }
};

// Themes are found beside the theme first, then in the folders of the environment, which
// point into the tree here, so that the installed themes play no part.
TEST(MissingNames, ThroughTheParentsThenHicolorAndNotForTheFallbackOrHiddenThemes)
{
    Tree tree;
    ScopedEnvironment home("HOME", tree.Root / "home"), dataHome("XDG_DATA_HOME", tree.Root / "home"),
        dataDirs("XDG_DATA_DIRS", tree.Root / "data");
    tree.Theme("child", "Inherits=parent\n", {"edit-copy.png"});
    tree.Theme("parent", "Inherits=child\n", {"edit-cut.svg", "edit-undo.symbolic.png", "folder.png"});
    tree.Theme("hicolor", "", {"edit-paste.xpm", "not-a-standard-name.png"});
    tree.Theme("Adwaita", "", {"edit-redo.png"});
    tree.Theme("hidden", "Hidden=true\n", {});
    tree.Root.File("cursors/index.theme", "[Icon Theme]\nInherits=child\n");
    CheckFindings findings;
    ASSERT_TRUE(CheckThemeFolder(tree.Root.Root, 2, findings));
    std::map<std::string, std::set<std::string>> missing = MissingOf(findings);
    size_t count = 0;
    StandardIconNames(count);
    ASSERT_EQ(missing.size(), 3u);
    const std::set<std::string>& child = missing[tree.Root / "child/index.theme"];
    const std::set<std::string>& parent = missing[tree.Root / "parent/index.theme"];
    const std::set<std::string>& adwaita = missing[tree.Root / "Adwaita/index.theme"];
    EXPECT_EQ(child.size(), count - 5);
    EXPECT_EQ(parent.size(), count - 5);   // the two lead to each other
    EXPECT_EQ(adwaita.size(), count - 2);
    EXPECT_TRUE(child.count("edit-redo: Actions; searched child, parent, hicolor; GTK 3 shows Adwaita's"));
    EXPECT_TRUE(child.count("zoom-in: Actions; searched child, parent, hicolor"));
    EXPECT_TRUE(parent.count("folder-new: Actions; searched parent, child, hicolor; Qt 5 shows folder instead"));
    EXPECT_TRUE(adwaita.count("edit-copy: Actions; searched Adwaita, hicolor"));
    for (const std::string& line : child)
        for (const char* held : {"edit-copy:", "edit-cut:", "edit-undo:", "edit-paste:", "folder:"})
            EXPECT_NE(line.rfind(held, 0), 0u) << line;
}

struct Probe {
    const char* Toolkit;
    const char* Program;   // "" when its toolkit's development files were missing at the build
};
const Probe Probes[] = {{"GTK 3", GLIMMER_GTK3_LOOKUP}, {"Qt 5", GLIMMER_QT5_LOOKUP}};

std::vector<std::string> InstalledThemeFolders()
{
    std::vector<std::string> folders;
    DIR* dir = opendir(InstalledThemes);
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        struct stat st;
        std::string folder = std::string(InstalledThemes) + entry->d_name + "/";
        if (entry->d_name[0] != '.' && stat((folder + "index.theme").c_str(), &st) == 0)
            folders.push_back(folder);
    }
    if (dir)
        closedir(dir);
    return folders;
}

// The names each theme holds, each theme read once.
struct HeldByTheme {
    std::map<std::string, std::set<std::string>> Names;
    const std::set<std::string>& Of(const std::string& folder)
    {
        auto known = Names.find(folder);
        if (known != Names.end())
            return known->second;
        ThemeNames names;
        std::set<std::string>& held = Names[folder];
        if (ReadThemeNamesIndex(folder, names))
            ListThemeNames(names);
        for (const auto& name : names.Holders)
            held.insert(std::string(name.first));
        return held;
    }
};

// What QIcon::hasThemeIcon answers through the searched themes: theme by theme, the name or,
// failing it, the name cut back at each dash from its end; true when the first one found is
// the name itself.
bool QtHas(const std::vector<const std::set<std::string>*>& searched, const std::string& name)
{
    for (const auto* held : searched)
        for (size_t end = name.size(); end != std::string::npos && end > 0; end = name.rfind('-', end - 1))
            if (held->count(name.substr(0, end)))
                return end == name.size();
    return false;
}

// Every standard name on every installed theme: no missing-name where GTK 3 finds the name,
// or one that names the theme GTK 3 takes it from beyond the parents (Adwaita, gnome); one where
// it does not. Qt 5 finds none of the names of a missing-name line, and answers as its search
// by theme and by the name cut back at its dashes gives. The themes the audit passes over
// (hicolor, Hidden, without Directories) are not asked.
TEST(MissingNames, AgreeWithGtk3AndQt5OnEveryInstalledTheme)
{
    std::vector<std::string> themes = InstalledThemeFolders();
    ASSERT_GT(themes.size(), 10u);
    ThemeLayout layout;
    FindThemes(InstalledThemes, "/usr/share/icons", themes, layout);
    CheckFindings findings;
    FindMissingNames(layout, findings);
    // each theme's missing names, with the toolkits that show something in their place
    std::map<std::string, std::map<std::string, std::string>> missing;
    for (const CheckFinding& finding : findings) {
        size_t colon = finding.Detail.find(':');
        missing[finding.Path][finding.Detail.substr(0, colon)] = finding.Detail.substr(colon);
    }
    size_t count = 0;
    const StandardIconName* names = StandardIconNames(count);
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i)
        lines.push_back(std::string("16 ") + names[i].Name);
    struct Job {
        std::string Theme;
        const Probe* Asking;
        std::vector<std::string> Answers;
    };
    std::vector<Job> jobs;
    for (const std::string& theme : themes)
        for (const Probe& probe : Probes)
            if (*probe.Program)
                jobs.push_back(Job{theme, &probe, {}});
            else
                std::printf("%s not asked: its development files were not installed at the build\n", probe.Toolkit);
    RunOnWorkers(jobs.size(), 8, [&](size_t j) {
        std::string name = jobs[j].Theme.substr(sizeof InstalledThemes - 1);
        name.pop_back();
        jobs[j].Answers = AskProbe(jobs[j].Asking->Program, InstalledThemes, name, "has", lines);
    });
    size_t asked = 0, found = 0;
    HeldByTheme held;
    std::map<std::string, ParentGraph> graphs;
    for (const Job& job : jobs) {
        auto theme = missing.find(job.Theme + "index.theme");
        if (theme == missing.end())
            continue;
        bool qt = std::string(job.Asking->Toolkit) == "Qt 5";
        ThemeNames own;
        ASSERT_TRUE(ReadThemeNamesIndex(job.Theme, own));
        ParentGraph& graph = graphs[job.Theme];
        graph.Folders = IconFolders(job.Theme);
        std::vector<const std::set<std::string>*> searched;
        for (const std::string& folder : SearchedThemeFolders(job.Theme, own.Rules.Inherits, graph))
            searched.push_back(&held.Of(folder));
        for (size_t i = 0; i < count; ++i) {
            bool has = job.Answers[i] == "yes";
            found += has;
            ++asked;
            auto line = theme->second.find(names[i].Name);
            bool lined = line != theme->second.end();
            bool expected = qt ? !lined && QtHas(searched, names[i].Name)
                               : !lined || line->second.find("; GTK 3 shows") != std::string::npos;
            EXPECT_EQ(has, expected) << job.Asking->Toolkit << " on " << job.Theme << ": " << names[i].Name
                                     << (lined ? line->second : "");
        }
    }
    std::printf("[figure] missing-name beside GTK 3 and Qt 5: %zu answers on %zu themes, %zu missing-name lines\n",
                asked, missing.size(), findings.size());
    EXPECT_GT(found, 0u);
}

} // namespace

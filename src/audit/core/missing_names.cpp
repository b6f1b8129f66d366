// The standard icon names that a theme and every theme lookup searches after it lack.
#include "audit/core/missing_names.h"

#include "audit/core/icon_naming_table.h"
#include "audit/core/theme_names.h"
#include "scan/core/work_pool.h"

#include <cstdlib>
#include <map>
#include <unordered_set>

namespace {

// Whether the theme at folder is one that applications search in for icons.
bool TakesIcons(const ThemeNames& names)
{
    return names.ReadError == 0 && !names.Rules.Rejected && names.Rules.HasDirectories;
}

// The standard names (and those they are cut back to) that the theme at folder holds.
std::unordered_set<std::string> HeldNamesOf(const std::string& folder, const std::unordered_set<std::string>& wanted)
{
    ThemeNames names;
    names.Wanted = &wanted;
    std::unordered_set<std::string> held;
    if (ReadThemeNamesIndex(folder, names) && TakesIcons(names)) {
        ListThemeNames(names);
        for (const auto& name : names.Holders)
            held.insert(std::string(name.first));
    }
    return held;
}

// A theme to judge: the themes lookup searches for it, and those GTK 3 searches beyond them.
struct JudgedTheme {
    std::string Folder;
    std::vector<std::string> Searched;
    std::vector<std::pair<std::string, std::string>> Gtk3Only;   // theme name, folder
};

// The themes GTK 3 searches before hicolor whatever the theme, after the theme's own parents.
const char* const Gtk3Fallbacks[] = {"Adwaita", "gnome"};

// What a toolkit shows for a name that the searched themes lack: GTK 3 searches Adwaita and
// gnome before hicolor, and Qt 5 takes, theme by theme, the name cut back at its last dashes
// ("system" for "system-reboot") before it moves on to the next theme.
struct StandIns {
    std::vector<std::pair<std::string, const std::unordered_set<std::string>*>> Gtk3Only;   // by theme name
    std::vector<const std::unordered_set<std::string>*> Searched;

    std::string Text(const std::string& name) const
    {
        std::string text;
        for (const auto& theme : Gtk3Only)
            if (theme.second->count(name)) {
                text += "; GTK 3 shows " + theme.first + "'s";
                break;
            }
        for (const auto* held : Searched)
            for (size_t dash = name.rfind('-'); dash != std::string::npos && dash > 0;
                 dash = name.rfind('-', dash - 1)) {
                if (held->count(name.substr(0, dash)))
                    return text + "; Qt 5 shows " + name.substr(0, dash) + " instead";
            }
        return text;
    }
};

// The standard names and every name they are cut back to at a dash.
std::unordered_set<std::string> WantedNames(const StandardIconName* standard, size_t count)
{
    std::unordered_set<std::string> wanted;
    for (size_t i = 0; i < count; ++i) {
        std::string name = standard[i].Name;
        wanted.insert(name);
        for (size_t dash = name.rfind('-'); dash != std::string::npos && dash > 0; dash = name.rfind('-', dash - 1))
            wanted.insert(name.substr(0, dash));
    }
    return wanted;
}

std::string SearchedText(const std::vector<std::string>& folders)
{
    std::string text;
    for (const std::string& folder : folders)
        text += (text.empty() ? "" : ", ") + ThemeNameOfFolder(folder);
    return text;
}

} // namespace

std::vector<std::string> SearchedThemeFolders(const std::string& folder, const std::vector<std::string>& inherits,
                                              ParentGraph& graph)
{
    // naming hicolor last among the parents finds it once, where lookup falls back to it
    std::vector<std::string> withFallback = inherits;
    withFallback.push_back("hicolor");
    MissingParents(folder, withFallback, graph);
    char* real = realpath(folder.c_str(), nullptr);
    auto known = real ? graph.ByFolder.find(std::string(real) + (std::string(real) == "/" ? "" : "/")) : graph.ByFolder.end();
    free(real);
    size_t root = known == graph.ByFolder.end() ? graph.Themes.size() : known->second;
    std::vector<std::string> order;
    std::vector<bool> seen(graph.Themes.size(), false);
    std::vector<size_t> pending;
    if (root < graph.Themes.size())
        pending.push_back(root);
    while (!pending.empty()) {
        size_t theme = pending.back();
        pending.pop_back();
        if (seen[theme])
            continue;
        seen[theme] = true;
        order.push_back(graph.Themes[theme].Folder);
        const std::vector<size_t>& parents = graph.Themes[theme].Parents;
        for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent)
            if (!seen[*parent])
                pending.push_back(*parent);
    }
    auto hicolor = graph.FoundByName.find("hicolor");
    if (hicolor != graph.FoundByName.end() && hicolor->second < graph.Themes.size() && !seen[hicolor->second])
        order.push_back(graph.Themes[hicolor->second].Folder);
    return order;
}

namespace {

std::vector<JudgedTheme> JudgedThemes(const ThemeLayout& layout)
{
    std::vector<JudgedTheme> judged;
    std::map<std::vector<std::string>, ParentGraph> graphs;
    for (const AuditTheme& theme : layout.Themes) {
        if (!theme.Inside || ThemeNameOfFolder(theme.Folder) == "hicolor")
            continue;
        ThemeNames own;
        if (!ReadThemeNamesIndex(theme.Folder, own) || !TakesIcons(own) || own.Hidden)
            continue;
        std::vector<std::string> folders = IconFolders(theme.Folder);
        ParentGraph& graph = graphs[folders];
        if (graph.Folders.empty())
            graph.Folders = folders;
        JudgedTheme next{theme.Folder, SearchedThemeFolders(theme.Folder, own.Rules.Inherits, graph), {}};
        for (const char* fallback : Gtk3Fallbacks) {
            std::string found = FindThemeFolder(fallback, folders);
            bool searchedBefore = false;
            for (const std::string& folder : next.Searched)
                searchedBefore = searchedBefore || ThemeNameOfFolder(folder) == fallback;
            if (!found.empty() && !searchedBefore)
                next.Gtk3Only.emplace_back(fallback, found);
        }
        judged.push_back(std::move(next));
    }
    return judged;
}

} // namespace

void FindMissingNames(const ThemeLayout& layout, CheckFindings& findings)
{
    size_t count = 0;
    const StandardIconName* standard = StandardIconNames(count);
    std::unordered_set<std::string> wanted = WantedNames(standard, count);
    std::vector<JudgedTheme> judged = JudgedThemes(layout);
    // every theme searched is listed once, the themes side by side
    std::map<std::string, size_t> index;
    std::vector<std::string> folders;
    for (const JudgedTheme& theme : judged) {
        for (const std::string& folder : theme.Searched)
            if (index.emplace(folder, folders.size()).second)
                folders.push_back(folder);
        for (const auto& fallback : theme.Gtk3Only)
            if (index.emplace(fallback.second, folders.size()).second)
                folders.push_back(fallback.second);
    }
    std::vector<std::unordered_set<std::string>> held(folders.size());
    RunOnWorkers(folders.size(), 0, [&](size_t i) { held[i] = HeldNamesOf(folders[i], wanted); });
    for (const JudgedTheme& theme : judged) {
        StandIns standIns;
        for (const std::string& folder : theme.Searched)
            standIns.Searched.push_back(&held[index[folder]]);
        for (const auto& fallback : theme.Gtk3Only)
            standIns.Gtk3Only.emplace_back(fallback.first, &held[index[fallback.second]]);
        std::string searchedText = SearchedText(theme.Searched);
        for (size_t i = 0; i < count; ++i) {
            bool found = false;
            for (const auto* set : standIns.Searched)
                found = found || set->count(standard[i].Name) > 0;
            if (!found)
                findings.push_back(CheckFinding{theme.Folder + "index.theme", FindingKind::MissingName,
                                                std::string(standard[i].Name) + ": " + standard[i].Context +
                                                    "; searched " + searchedText + standIns.Text(standard[i].Name)});
        }
    }
}

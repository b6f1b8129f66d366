// The parents a theme inherits from: where lookup finds them, which are missing, and loops.
#include "audit/core/theme_parents.h"

#include "audit/core/index_theme.h"
#include "scan/core/stand_ins.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <utility>

namespace {

std::string WithSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

std::string ParentFolderOf(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

// The theme's folder as the file system knows it, to tell one theme from another.
std::string RealFolder(const std::string& folder)
{
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved)
        return folder;
    std::string real = WithSlash(resolved);
    free(resolved);
    return real;
}

// The folder of the first theme named name in folders, "" when none holds one.
std::string FindTheme(const std::string& name, const std::vector<std::string>& folders)
{
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return std::string();
    for (const std::string& folder : folders) {
        struct stat st;
        if (stat((folder + name + "/index.theme").c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return folder + name + "/";
    }
    return std::string();
}

std::vector<std::string> InheritsOf(const std::string& themeFolder)
{
    std::string text;
    if (!ReadIndexFile(themeFolder + "index.theme", text))
        return {};
    ThemeIndex index = ReadThemeIndex(std::move(text));
    const std::string* inherits = FindIndexKey(index, "Icon Theme", "Inherits");
    std::vector<std::string> parents;
    if (inherits)
        ReadIndexList(*inherits, parents);
    return parents;
}

size_t ThemeAt(ParentGraph& graph, const std::string& folder)
{
    std::string real = RealFolder(folder);
    auto known = graph.ByFolder.find(real);
    if (known != graph.ByFolder.end())
        return known->second;
    graph.Themes.emplace_back();
    graph.Themes.back().Folder = folder;
    return graph.ByFolder[real] = graph.Themes.size() - 1;
}

// The theme lookup finds by name, each name looked for once; NoTheme when none.
constexpr size_t NoTheme = SIZE_MAX;
size_t FoundTheme(ParentGraph& graph, const std::string& name)
{
    auto known = graph.FoundByName.find(name);
    if (known != graph.FoundByName.end())
        return known->second;
    std::string found = FindTheme(name, graph.Folders);
    size_t theme = found.empty() ? NoTheme : ThemeAt(graph, found);
    return graph.FoundByName[name] = theme;
}

// Reads the parents of a theme and of every theme they lead to, each once: each found one
// becomes a theme of the graph. inherits, when given, are the first theme's.
void ReadParents(ParentGraph& graph, size_t theme, const std::vector<std::string>* inherits)
{
    std::vector<size_t> pending{theme};
    while (!pending.empty()) {
        size_t next = pending.back();
        pending.pop_back();
        if (graph.Themes[next].Read)
            continue;
        std::vector<std::string> names = inherits ? *inherits : InheritsOf(graph.Themes[next].Folder);
        inherits = nullptr;
        graph.Themes[next].Read = true;
        for (const std::string& name : names) {
            size_t parent = FoundTheme(graph, name);
            if (parent == NoTheme)
                continue;
            ParentTheme& child = graph.Themes[next];
            child.Parents.push_back(parent);
            child.ParentNames.push_back(name);
            child.SelfParent = child.SelfParent || parent == next;
            if (!graph.Themes[parent].Read)
                pending.push_back(parent);
        }
    }
}

// Tarjan's search for the circles of themes that lead to one another, without recursion:
// every theme and parent link is looked at once over all the searches of the graph.
void FindCircles(ParentGraph& graph, size_t start)
{
    if (graph.Themes[start].Order != 0)
        return;
    std::vector<size_t> open;
    std::vector<std::pair<size_t, size_t>> path;   // theme, next parent to look at
    auto visit = [&](size_t theme) {
        ParentTheme& node = graph.Themes[theme];
        node.Order = node.Lowest = graph.NextOrder++;
        node.Open = true;
        open.push_back(theme);
        path.emplace_back(theme, 0);
    };
    visit(start);
    while (!path.empty()) {
        size_t theme = path.back().first;
        size_t& next = path.back().second;
        ParentTheme& node = graph.Themes[theme];
        if (next < node.Parents.size()) {
            size_t parent = node.Parents[next++];
            if (graph.Themes[parent].Order == 0)
                visit(parent);
            else if (graph.Themes[parent].Open)
                node.Lowest = std::min(node.Lowest, graph.Themes[parent].Order);
            continue;
        }
        path.pop_back();
        if (!path.empty()) {
            ParentTheme& child = graph.Themes[path.back().first];
            child.Lowest = std::min(child.Lowest, node.Lowest);
        }
        if (node.Lowest != node.Order)
            continue;
        graph.CircleSizes.push_back(0);
        size_t member;
        do {
            member = open.back();
            open.pop_back();
            graph.Themes[member].Open = false;
            graph.Themes[member].Circle = graph.CircleSizes.size();
            ++graph.CircleSizes.back();
        } while (member != theme);
    }
}

// The shortest way from a theme back to itself through its circle, as the names that lead
// there; the theme's own name first.
std::string LoopText(const ParentGraph& graph, size_t start, const std::string& ownName)
{
    size_t circle = graph.Themes[start].Circle;
    std::vector<size_t> from(graph.Themes.size(), SIZE_MAX);
    std::vector<std::string> name(graph.Themes.size());
    std::vector<size_t> queue{start};
    std::string backName;
    size_t last = SIZE_MAX;
    for (size_t at = 0; at < queue.size() && last == SIZE_MAX; ++at) {
        const ParentTheme& node = graph.Themes[queue[at]];
        for (size_t i = 0; i < node.Parents.size(); ++i) {
            size_t parent = node.Parents[i];
            if (parent == start) {
                last = queue[at];
                backName = node.ParentNames[i];
                break;
            }
            if (graph.Themes[parent].Circle != circle || from[parent] != SIZE_MAX)
                continue;
            from[parent] = queue[at];
            name[parent] = node.ParentNames[i];
            queue.push_back(parent);
        }
    }
    std::vector<std::string> names{backName};
    for (size_t theme = last; theme != start; theme = from[theme])
        names.push_back(name[theme]);
    std::string loop = "loop: " + ownName;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        loop += ", " + *it;
    return loop;
}

std::string ThemeNameOf(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string FindThemeFolder(const std::string& name, const std::vector<std::string>& folders)
{
    return FindTheme(name, folders);
}

std::string ThemeNameOfFolder(const std::string& folder)
{
    return ThemeNameOf(folder);
}

std::vector<std::string> IconFolders(const std::string& themeFolder)
{
    std::vector<std::string> folders{ParentFolderOf(themeFolder)};
    std::string home = Environment("HOME");
    if (!home.empty())
        folders.push_back(WithSlash(home) + ".icons/");
    std::string dataHome = Environment("XDG_DATA_HOME");
    if (dataHome.empty() && !home.empty())
        dataHome = WithSlash(home) + ".local/share";
    if (!dataHome.empty())
        folders.push_back(WithSlash(dataHome) + "icons/");
    std::string dataDirs = Environment("XDG_DATA_DIRS");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share/:/usr/share/";
    for (size_t start = 0; start <= dataDirs.size();) {
        size_t colon = dataDirs.find(':', start);
        if (colon == std::string::npos)
            colon = dataDirs.size();
        if (colon > start)
            folders.push_back(WithSlash(dataDirs.substr(start, colon - start)) + "icons/");
        start = colon + 1;
    }
    folders.push_back("/usr/share/pixmaps/");
    return folders;
}

std::vector<std::string> MissingParents(const std::string& folder, const std::vector<std::string>& inherits,
                                        ParentGraph& graph)
{
    std::vector<std::string> details;
    for (const std::string& name : inherits)
        if (FoundTheme(graph, name) == NoTheme)
            details.push_back(OneLineText(name));
    size_t theme = ThemeAt(graph, folder);
    ReadParents(graph, theme, &inherits);
    FindCircles(graph, theme);
    const ParentTheme& node = graph.Themes[theme];
    if (node.SelfParent || graph.CircleSizes[node.Circle - 1] > 1)
        details.push_back(OneLineText(LoopText(graph, theme, ThemeNameOf(folder))));
    return details;
}

std::vector<std::string> MissingParents(const std::string& folder, const std::vector<std::string>& inherits,
                                        const std::vector<std::string>& folders)
{
    ParentGraph graph;
    graph.Folders = folders;
    return MissingParents(folder, inherits, graph);
}

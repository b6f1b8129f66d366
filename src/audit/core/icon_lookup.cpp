// Which file each toolkit returns for an icon name at a size and scale: the theme, its
// parents through Inherits and hicolor in the order each toolkit follows them, across the
// folders of a search path, then the loose files of the search folders.
#include "audit/core/icon_lookup.h"

#include "audit/core/index_theme.h"
#include "audit/core/theme_parents.h"
#include "png/core/read_up_to.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace {

std::string WithSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name lookup finds as a theme's: no '/' in it, and not a folder of its own.
bool IsThemeName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// An index as Qt reads it: the lines GLib rejects passed over, every group with a Size a
// folder, as if Directories listed them all.
ThemeIndex QtIndexOf(ThemeIndex index)
{
    index.LineErrors.clear();
    std::string folders;
    for (const auto& group : index.Groups) {
        if (group.first == "Icon Theme" || !group.second.count("Size"))
            continue;
        folders += folders.empty() ? "" : ",";
        for (char c : group.first)
            folders += c == ',' ? std::string("\\,") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    IndexGroup& main = index.Groups["Icon Theme"];
    main["Directories"] = folders;
    main.erase("ScaledDirectories");
    return index;
}

void ReadSearchedTheme(const std::vector<std::string>& searchPath, SearchedTheme& theme)
{
    if (!IsThemeName(theme.Name))
        return;
    bool read = false;
    for (const std::string& folder : searchPath) {
        std::string base = folder + theme.Name + "/";
        if (!IsFolder(base))
            continue;
        theme.Bases.push_back(base);
        std::string text;
        if (read || !IsRegularFile(base + "index.theme") || !ReadIndexFile(base + "index.theme", text))
            continue;
        read = true;
        ThemeIndex index = ReadThemeIndex(std::move(text));
        if (theme.ForQt)
            index = QtIndexOf(std::move(index));
        theme.Rules = ReadThemeRules(index);
        theme.Order = LookupOrderOf(index, theme.Rules.Folders);
        // GTK drops a theme whose index GLib rejects, and one that lists no folders
        theme.Found = theme.ForQt || (!theme.Rules.Rejected && theme.Rules.HasDirectories);
    }
}

size_t ThemeNamed(IconSearch& search, const std::string& name, bool forQt)
{
    auto key = std::make_pair(forQt, name);
    auto known = search.ThemeByName.find(key);
    if (known != search.ThemeByName.end())
        return known->second;
    SearchedTheme theme;
    theme.Name = name;
    theme.ForQt = forQt;
    ReadSearchedTheme(search.SearchPath, theme);
    search.Themes.push_back(std::move(theme));
    return search.ThemeByName[key] = search.Themes.size() - 1;
}

// GTK, in each theme: the theme, then each parent's own order; hicolor after all of them.
// Qt gives every theme hicolor as its last parent, so that hicolor comes after the first
// parent's own parents, before the theme's second parent.
void AddThemes(IconSearch& search, Toolkit toolkit, const std::string& name, std::vector<size_t>& chain,
               std::unordered_set<std::string>& visited)
{
    if (!visited.insert(name).second)
        return;
    bool qt = toolkit == Toolkit::Qt5 || toolkit == Toolkit::Qt6;
    size_t theme = ThemeNamed(search, name, qt);
    if (!search.Themes[theme].Found)
        return;
    chain.push_back(theme);
    std::vector<std::string> parents = search.Themes[theme].Rules.Inherits;
    if (qt && name != "hicolor")
        parents.push_back("hicolor");
    for (const std::string& parent : parents)
        AddThemes(search, toolkit, parent, chain, visited);
}

bool Exists(const std::string& path, bool& dangling)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    dangling = S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0;
    return true;
}

const char* SuffixOf(IconFormat format)
{
    switch (format) {
    case IconFormat::Png: return ".png";
    case IconFormat::Svg: return ".svg";
    case IconFormat::Xpm: return ".xpm";
    case IconFormat::Symbolic: return ".symbolic.png";
    }
    return "";
}

const std::vector<IconSearch::Held>& HeldOf(IconSearch& search, size_t themeIndex, const std::string& iconName)
{
    auto key = std::make_pair(themeIndex, iconName);
    auto known = search.HeldByName.find(key);
    if (known != search.HeldByName.end())
        return known->second;
    std::vector<IconSearch::Held>& held = search.HeldByName[key];
    const SearchedTheme& theme = search.Themes[themeIndex];
    for (size_t f = 0; f < theme.Rules.Folders.size(); ++f) {
        if (!theme.Rules.Folders[f].Usable)
            continue;
        for (size_t b = 0; b < theme.Bases.size(); ++b)
            for (IconFormat format : {IconFormat::Symbolic, IconFormat::Png, IconFormat::Svg, IconFormat::Xpm}) {
                std::string path = theme.Bases[b] + theme.Rules.Folders[f].Name + "/" + iconName + SuffixOf(format);
                bool dangling = false;
                if (Exists(path, dangling))
                    held.push_back(IconSearch::Held{f, b, format, !dangling, path});
            }
    }
    return held;
}

// Which of a folder's files a toolkit takes: GTK 3 and GTK 4 take NAME.symbolic.png before
// NAME.png, GTK 2 knows it as another name; Qt takes no XPM file and passes over a link
// that leads nowhere.
bool Takes(Toolkit toolkit, const IconSearch::Held& held)
{
    switch (toolkit) {
    case Toolkit::Gtk2:
        return held.Format != IconFormat::Symbolic;
    case Toolkit::Gtk3:
    case Toolkit::Gtk4:
        return true;
    case Toolkit::Qt5:
    case Toolkit::Qt6:
        break;
    }
    return held.Exists && (held.Format == IconFormat::Png || held.Format == IconFormat::Svg);
}

ReturnedIcon ReturnedOf(const ListedFolder& folder, const IconSearch::Held& held, long long size, long long scale)
{
    ReturnedIcon returned;
    returned.Path = held.Path;
    long long side = folder.Size * folder.Scale;
    if (held.Format != IconFormat::Svg && side != size * scale)
        returned.ScaledFrom = side;
    return returned;
}

// The side of a PNG file's picture from its header; 0 when it has none.
long long PngSide(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return 0;
    unsigned char header[24];
    ssize_t got = ReadUpTo(fd, header, sizeof header);
    close(fd);
    if (got != static_cast<ssize_t>(sizeof header) || header[12] != 'I' || header[13] != 'H' || header[14] != 'D' ||
        header[15] != 'R')
        return 0;
    return (static_cast<long long>(header[16]) << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

// A file of the name lying loose in a search folder, outside every theme: GTK 2 and GTK 3
// take the first search folder's, as a picture of its own size.
ReturnedIcon LooseFile(const IconSearch& search, Toolkit toolkit, const std::string& iconName, long long size,
                       long long scale)
{
    ReturnedIcon returned;
    if (toolkit != Toolkit::Gtk2 && toolkit != Toolkit::Gtk3)
        return returned;
    for (const std::string& folder : search.SearchPath)
        for (IconFormat format : {IconFormat::Png, IconFormat::Svg, IconFormat::Xpm}) {
            std::string path = folder + iconName + SuffixOf(format);
            bool dangling = false;
            if (!Exists(path, dangling))
                continue;
            returned.Path = path;
            long long side = format == IconFormat::Png ? PngSide(path) : 0;
            if (side != 0 && side != size * scale)
                returned.ScaledFrom = side;
            return returned;
        }
    return returned;
}

// Qt's less specific name: a-b of a-b-c; false when there is none.
bool Shorten(std::string& name)
{
    size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0)
        return false;
    name.resize(dash);
    return true;
}

// The folders of a theme that hold the name, as a toolkit meets them: each folder once
// with its first file the toolkit takes, in listed order; a folder found in several search
// folders is met in their order by GTK 2, last first by the others.
std::vector<size_t> CandidatesOf(Toolkit toolkit, const std::vector<IconSearch::Held>& held,
                                 std::vector<Candidate>& candidates)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < held.size(); ++i)
        if (Takes(toolkit, held[i]))
            order.push_back(i);
    bool searchOrder = toolkit == Toolkit::Gtk2;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const IconSearch::Held &x = held[a], &y = held[b];
        if (x.Folder != y.Folder)
            return x.Folder < y.Folder;
        return x.Base != y.Base && (x.Base < y.Base) == searchOrder;
    });
    std::vector<size_t> heldOf;
    for (size_t i : order) {
        if (!heldOf.empty() && held[heldOf.back()].Folder == held[i].Folder && held[heldOf.back()].Base == held[i].Base)
            continue;
        candidates.push_back(Candidate{held[i].Folder, held[i].Format, held[i].Exists});
        heldOf.push_back(i);
    }
    return heldOf;
}

// The file of the first theme of the chain that holds the name for the toolkit.
bool ReturnedFromThemes(IconSearch& search, Toolkit toolkit, const std::string& themeName, const std::string& iconName,
                        long long size, long long scale, ReturnedIcon& returned)
{
    for (size_t themeIndex : ThemeChain(search, toolkit, themeName)) {
        const SearchedTheme& theme = search.Themes[themeIndex];
        // Qt takes a less specific name from a theme (a-b, then a, for a-b-c) before it
        // looks at the theme's parents
        for (std::string name = iconName;;) {
            const std::vector<IconSearch::Held>& held = HeldOf(search, themeIndex, name);
            std::vector<Candidate> candidates;
            std::vector<size_t> heldOf = CandidatesOf(toolkit, held, candidates);
            size_t winner = ReturnedCandidate(toolkit, theme.Rules.Folders, theme.Order, candidates, size, scale);
            if (winner != NoCandidate) {
                const IconSearch::Held& file = held[heldOf[winner]];
                returned = ReturnedOf(theme.Rules.Folders[file.Folder], file, size, scale);
                return true;
            }
            if ((toolkit != Toolkit::Qt5 && toolkit != Toolkit::Qt6) || !Shorten(name))
                break;
        }
    }
    return false;
}

} // namespace

IconSearch NewIconSearch(const std::vector<std::string>& searchPath)
{
    IconSearch search;
    for (const std::string& folder : searchPath)
        if (!folder.empty())
            search.SearchPath.push_back(WithSlash(folder));
    return search;
}

std::vector<std::string> DefaultSearchPath()
{
    // the folders of a theme's parents, without the theme's own folder in front
    std::vector<std::string> folders = IconFolders("/");
    folders.erase(folders.begin());
    return folders;
}

const std::vector<size_t>& ThemeChain(IconSearch& search, Toolkit toolkit, const std::string& themeName)
{
    auto key = std::make_pair(toolkit == Toolkit::Qt5 || toolkit == Toolkit::Qt6, themeName);
    auto known = search.Chains.find(key);
    if (known != search.Chains.end())
        return known->second;
    std::vector<size_t> chain;
    std::unordered_set<std::string> visited;
    AddThemes(search, toolkit, themeName, chain, visited);
    AddThemes(search, toolkit, "hicolor", chain, visited);
    return search.Chains[key] = std::move(chain);
}

ReturnedIcon ReturnedIconFile(IconSearch& search, Toolkit toolkit, const std::string& themeName,
                              const std::string& iconName, long long size, long long scale)
{
    ReturnedIcon none;
    if (toolkit == Toolkit::Gtk2 && scale != 1) {
        none.Answered = false;
        return none;
    }
    if (iconName.empty() || iconName.find('/') != std::string::npos)
        return none;
    ReturnedIcon returned;
    if (ReturnedFromThemes(search, toolkit, themeName, iconName, size, scale, returned))
        return returned;
    return LooseFile(search, toolkit, iconName, size, scale);
}

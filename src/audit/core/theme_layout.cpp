// The themes an audited folder holds or lies in, and what each walked folder is to lookup.
#include "audit/core/theme_layout.h"

#include "scan/core/paths.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace {

// Finds the themes in and above an audited folder and works out, for each walked folder, which
// theme it belongs to and under which listed name. ThemeFoldersAbove gathers the folders holding
// an index file, and FindThemes reads each into layout.Themes. PlaceFolders must come after that:
// it matches folder paths to the themes' prefixes and stores the results in layout.Places, which
// PlaceOf and ListedSides look up. Places point into the themes' Rules.Folders, so those lists
// must not change while places are in use. Folder paths end with '/' throughout, and the prefix
// arithmetic relies on it.
const char IndexName[] = "index.theme";

// Uses lstat, so a link named index.theme counts even when its target is gone.
bool HoldsIndex(const std::string& folder)
{
    struct stat st;
    return lstat((folder + IndexName).c_str(), &st) == 0;
}

// Whether the folder below startFd (ending with '/', or "") holds index.theme, looked up in
// one go where the path is short enough, else from the folder opened in pieces.
bool HoldsIndexBelow(int startFd, const std::string& below)
{
    struct stat st;
    std::string path = below + IndexName;
    // PATH_MAX includes the closing null byte, so a path of exactly PATH_MAX characters already
    // goes the other way.
    if (path.size() < PATH_MAX)
        return fstatat(startFd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    int folderFd = OpenFolderPath(startFd, below, O_RDONLY);
    bool holds = folderFd >= 0 && fstatat(folderFd, IndexName, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (folderFd >= 0)
        close(folderFd);
    return holds;
}

// Reads the theme's index.theme from its folder, opened below baseFd at below.
AuditTheme ReadTheme(const std::string& folder, int baseFd, const std::string& below)
{
    AuditTheme theme;
    theme.Folder = folder;
    theme.Prefix = folder;
    std::string text;
    size_t size = 0;
    int folderFd = OpenFolderPath(baseFd, below.empty() ? "." : below, O_RDONLY);
    bool read = folderFd >= 0 && ReadIndexFileAt(folderFd, text, size);
    // Taken before close, which may overwrite errno.
    theme.ReadError = read ? 0 : errno;
    if (folderFd >= 0)
        close(folderFd);
    // An unreadable theme is still returned with its Folder and Prefix, so it keeps its place in
    // the layout and its error can be reported.
    if (!read)
        return theme;
    // Must run before text is moved into ReadThemeIndex.
    std::string cut = CutIndexError(text, size);
    ThemeIndex index = ReadThemeIndex(std::move(text));
    theme.Rules = ReadThemeRules(index);
    theme.Order = LookupOrderOf(index, theme.Rules.Folders);
    if (!cut.empty())
        theme.Rules.Errors.insert(theme.Rules.Errors.begin(), cut);
    // lookup joins the name to the theme's folder, so "16x16/apps/" is 16x16/apps
    for (size_t i = 0; i < theme.Rules.Folders.size(); ++i) {
        std::string name = theme.Rules.Folders[i].Name;
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        theme.Listed.emplace(name, i);
    }
    return theme;
}

// The nearest folder above absolute holding index.theme, as "/.../"; "" when none does.
std::string ThemeFolderAbove(const std::string& absolute, std::string& below)
{
    // absolute must start with '/' and, unless it is the root, not end with one. For "/a/b/c", the
    // rounds try "/a/b/", "/a/" and "/", while below grows from "c/" to "b/c/" and "a/b/c/".
    std::string folder = absolute;
    while (folder.size() > 1) {
        size_t slash = folder.rfind('/');
        below = absolute.substr(slash + 1) + "/";
        folder.resize(slash == 0 ? 1 : slash);
        std::string withSlash = folder == "/" ? folder : folder + "/";
        if (HoldsIndex(withSlash))
            return withSlash;
    }
    return std::string();
}

// The deepest theme whose files start at a prefix of folderPath.
int ThemeOf(const std::unordered_map<std::string, int>& byPrefix, const std::string& folderPath)
{
    size_t end = folderPath.size();
    for (;;) {
        auto found = byPrefix.find(folderPath.substr(0, end));
        if (found != byPrefix.end())
            return found->second;
        // Starts at end - 2 to step over the closing slash: "/t/a/" is followed by "/t/", then
        // "/", then -1.
        size_t slash = end < 2 ? std::string::npos : folderPath.rfind('/', end - 2);
        if (slash == std::string::npos)
            return -1;
        end = slash + 1;
    }
}

} // namespace

// The theme above goes in first, with start as its Prefix and the way down to start as its
// PrefixRelative. With startFd, themeFolders must begin with start, whose length is cut off to get
// the path below the descriptor.
void FindThemes(const std::string& start, const std::string& absolute,
                const std::vector<std::string>& themeFolders, ThemeLayout& layout, int startFd)
{
    std::string below;
    std::string above = ThemeFolderAbove(absolute, below);
    if (!above.empty()) {
        AuditTheme theme = ReadTheme(above, AT_FDCWD, above);
        theme.Inside = false;
        theme.Prefix = start;
        theme.PrefixRelative = below;
        layout.Themes.push_back(std::move(theme));
    }
    std::unordered_set<std::string> seen;
    for (const std::string& folder : themeFolders)
        if (seen.insert(folder).second)
            layout.Themes.push_back(startFd == AT_FDCWD
                                        ? ReadTheme(folder, AT_FDCWD, folder)
                                        : ReadTheme(folder, startFd, folder.substr(start.size())));
}

std::vector<std::string> ThemeFoldersAbove(const IconEntries& entries, const std::string& start, int startFd)
{
    std::unordered_set<std::string> looked;
    std::vector<std::string> found;
    for (const IconEntry& entry : entries) {
        std::string folder = entry.FolderPath;
        // A folder already looked at ends the climb, since its parents up to start were covered
        // then.
        while (folder.size() >= start.size() && looked.insert(folder).second) {
            if (startFd == AT_FDCWD ? HoldsIndex(folder)
                                    : HoldsIndexBelow(startFd, folder.substr(start.size())))
                found.push_back(folder);
            if (folder.size() == start.size())
                break;
            folder.resize(folder.rfind('/', folder.size() - 2) + 1);
        }
    }
    return found;
}

ThemePrefixes ThemePrefixesOf(const ThemeLayout& layout)
{
    ThemePrefixes prefixes;
    // A later theme replaces an earlier one with the same prefix, so a theme in start itself wins
    // over the one above it.
    for (size_t i = 0; i < layout.Themes.size(); ++i)
        prefixes[layout.Themes[i].Prefix] = static_cast<int>(i);
    return prefixes;
}

FolderPlace PlaceInTheme(const ThemeLayout& layout, int themeIndex, const std::string& folderPath)
{
    FolderPlace place;
    place.Theme = themeIndex;
    // GTK drops a theme whose index GLib rejects: its folders are of no theme
    if (place.Theme >= 0 && layout.Themes[static_cast<size_t>(place.Theme)].Rules.Rejected)
        place.Theme = -1;
    if (place.Theme < 0)
        return place;
    const AuditTheme& theme = layout.Themes[static_cast<size_t>(place.Theme)];
    // With Prefix "./" and PrefixRelative "48x48/", "./apps/" becomes "48x48/apps". The theme's
    // own folder gives an empty Relative.
    place.Relative = theme.PrefixRelative + folderPath.substr(theme.Prefix.size());
    if (!place.Relative.empty())
        place.Relative.pop_back();
    auto listed = theme.Listed.find(place.Relative);
    if (listed != theme.Listed.end())
        place.Listed = &theme.Rules.Folders[listed->second];
    return place;
}

void PlaceFolders(const IconEntries& entries, ThemeLayout& layout)
{
    ThemePrefixes prefixes = ThemePrefixesOf(layout);
    for (const IconEntry& entry : entries)
        if (!layout.Places.count(entry.FolderPath))
            layout.Places.emplace(entry.FolderPath,
                                  PlaceInTheme(layout, ThemeOf(prefixes, entry.FolderPath), entry.FolderPath));
}

// Reverses PlaceInTheme: with the same prefixes, "48x48/apps" gives "./apps/", while
// "scalable/apps" lies outside the audited folder and gives "".
std::string WalkedPathOf(const AuditTheme& theme, const ListedFolder& folder)
{
    std::string name = folder.Name;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    // Added before the comparison so that a listed "48x48" matches the PrefixRelative "48x48/".
    name += "/";
    if (name.compare(0, theme.PrefixRelative.size(), theme.PrefixRelative) != 0)
        return std::string();
    return theme.Prefix + name.substr(theme.PrefixRelative.size());
}

// Null for a folder that was never placed; the path must be spelled as in the walk.
const FolderPlace* PlaceOf(const ThemeLayout& layout, const std::string& folderPath)
{
    auto found = layout.Places.find(folderPath);
    return found == layout.Places.end() ? nullptr : &found->second;
}

SideRange ListedSides(const ThemeLayout* layout, const std::string& folderPath)
{
    if (!layout)
        return SideRange{};
    const FolderPlace* place = PlaceOf(*layout, folderPath);
    if (!place || !place->Listed)
        return SideRange{};
    return SidesOf(*place->Listed);
}

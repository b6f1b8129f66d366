// The themes an audited folder holds or lies in, and what each walked folder is to lookup.
#include "audit/core/theme_layout.h"

#include <cerrno>
#include <sys/stat.h>
#include <unordered_set>

namespace {

const char IndexName[] = "index.theme";

bool HoldsIndex(const std::string& folder)
{
    struct stat st;
    return lstat((folder + IndexName).c_str(), &st) == 0;
}

AuditTheme ReadTheme(const std::string& folder)
{
    AuditTheme theme;
    theme.Folder = folder;
    theme.Prefix = folder;
    std::string text;
    if (!ReadIndexFile(folder + IndexName, text)) {
        theme.ReadError = errno;
        return theme;
    }
    ThemeIndex index = ReadThemeIndex(text);
    theme.Rules = ReadThemeRules(index);
    theme.Order = LookupOrderOf(index, theme.Rules.Folders);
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
        size_t slash = end < 2 ? std::string::npos : folderPath.rfind('/', end - 2);
        if (slash == std::string::npos)
            return -1;
        end = slash + 1;
    }
}

} // namespace

void FindThemes(const std::string& start, const std::string& absolute,
                const std::vector<std::string>& themeFolders, ThemeLayout& layout)
{
    std::string below;
    std::string above = ThemeFolderAbove(absolute, below);
    if (!above.empty()) {
        AuditTheme theme = ReadTheme(above);
        theme.Inside = false;
        theme.Prefix = start;
        theme.PrefixRelative = below;
        layout.Themes.push_back(std::move(theme));
    }
    std::unordered_set<std::string> seen;
    for (const std::string& folder : themeFolders)
        if (seen.insert(folder).second)
            layout.Themes.push_back(ReadTheme(folder));
}

std::vector<std::string> ThemeFoldersAbove(const IconEntries& entries, const std::string& start)
{
    std::unordered_set<std::string> looked;
    std::vector<std::string> found;
    for (const IconEntry& entry : entries) {
        std::string folder = entry.FolderPath;
        while (folder.size() >= start.size() && looked.insert(folder).second) {
            if (HoldsIndex(folder))
                found.push_back(folder);
            if (folder.size() == start.size())
                break;
            folder.resize(folder.rfind('/', folder.size() - 2) + 1);
        }
    }
    return found;
}

void PlaceFolders(const IconEntries& entries, ThemeLayout& layout)
{
    std::unordered_map<std::string, int> byPrefix;
    for (size_t i = 0; i < layout.Themes.size(); ++i)
        byPrefix[layout.Themes[i].Prefix] = static_cast<int>(i);
    for (const IconEntry& entry : entries) {
        if (layout.Places.count(entry.FolderPath))
            continue;
        FolderPlace place;
        place.Theme = ThemeOf(byPrefix, entry.FolderPath);
        if (place.Theme >= 0) {
            const AuditTheme& theme = layout.Themes[static_cast<size_t>(place.Theme)];
            place.Relative = theme.PrefixRelative + entry.FolderPath.substr(theme.Prefix.size());
            if (!place.Relative.empty())
                place.Relative.pop_back();
            auto listed = theme.Listed.find(place.Relative);
            if (listed != theme.Listed.end())
                place.Listed = &theme.Rules.Folders[listed->second];
        }
        layout.Places.emplace(entry.FolderPath, std::move(place));
    }
}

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

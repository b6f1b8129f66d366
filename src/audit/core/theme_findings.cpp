// What the audit finds in themes as lookup reads them: their index files, caches, parents
// and folders, and the file kinds that need the theme (bad-name, raster-in-scalable,
// shadowed, clash).
#include "audit/core/theme_findings.h"

#include "audit/core/icon_name_rule.h"
#include "audit/core/missing_names.h"
#include "audit/core/shadowing.h"
#include "audit/core/theme_parents.h"
#include "scan/core/file_identity.h"
#include "scan/core/paths.h"

#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unordered_set>

namespace {

std::string WithoutSlash(const std::string& folder)
{
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// The parents' graphs of an audit, one for each list of folders that parents are found in.
using ParentGraphs = std::map<std::vector<std::string>, ParentGraph>;

void AddIndexFindings(const AuditTheme& theme, ParentGraphs& graphs, CheckFindings& findings)
{
    std::string index = theme.Folder + "index.theme";
    if (theme.ReadError != 0) {
        findings.push_back(CheckFinding{index, FindingKind::Unreadable, strerror(theme.ReadError)});
        return;
    }
    for (const std::string& error : theme.Rules.Errors)
        findings.push_back(CheckFinding{index, FindingKind::IndexError, error});
    if (theme.Rules.Rejected)
        return;
    std::vector<std::string> folders = IconFolders(theme.Folder);
    ParentGraph& graph = graphs[folders];
    if (graph.Folders.empty())
        graph.Folders = folders;
    for (const std::string& missing : MissingParents(theme.Folder, theme.Rules.Inherits, graph))
        findings.push_back(CheckFinding{index, FindingKind::InheritsMissing, missing});
}

bool IsNewer(const std::string& folder, const struct stat& cacheStatus)
{
    struct stat folderStatus;
    return stat(folder.c_str(), &folderStatus) == 0 && folderStatus.st_mtime > cacheStatus.st_mtime;
}

// A cache older than the theme's folder (in whole seconds, as lookup compares them) is
// ignored; one older than a listed folder only is still used by GTK, which then does not
// see that folder's newer files, while Qt reads the folders.
void AddStaleCache(const AuditTheme& theme, CheckFindings& findings)
{
    std::string cache = theme.Folder + "icon-theme.cache";
    struct stat cacheStatus;
    if (stat(cache.c_str(), &cacheStatus) != 0 || !S_ISREG(cacheStatus.st_mode))
        return;
    if (IsNewer(theme.Folder, cacheStatus)) {
        findings.push_back(CheckFinding{cache, FindingKind::StaleCache,
                                        WithoutSlash(theme.Folder) +
                                            " is newer than the cache, so lookup ignores the cache"});
        return;
    }
    for (const ListedFolder& listed : theme.Rules.Folders) {
        std::string folder = theme.Folder + listed.Name;
        if (!IsNewer(folder, cacheStatus))
            continue;
        findings.push_back(CheckFinding{
            cache, FindingKind::StaleCache,
            WithoutSlash(folder) + " is newer than the cache, which GTK 2, GTK 3 and GTK 4 still use, "
                                   "so they do not show the files added there since (Qt 5 and Qt 6 do)"});
        return;
    }
}

bool IsRasterInScalable(const FolderPlace* place, const std::string& fileName)
{
    return place && place->Theme >= 0 && place->Listed && place->Listed->Usable &&
           place->Listed->Type == FolderType::Scalable && LowerCase(ExtensionOf(fileName)) == "png";
}

// One finding per Scalable folder holding PNG files, with their count; each file's own
// finding is for the rows.
CheckFinding RasterInScalableFinding(const std::string& folderPath, size_t count)
{
    return CheckFinding{WithoutSlash(folderPath), FindingKind::RasterInScalable,
                        std::to_string(count) + (count == 1 ? " PNG file" : " PNG files")};
}

void AddRasterInScalable(const ThemeLayout& layout, const IconEntries& iconFiles, CheckFindings& findings)
{
    std::map<std::string, size_t> counts;
    for (const IconEntry& entry : iconFiles)
        if (IsRasterInScalable(PlaceOf(layout, entry.FolderPath), entry.FileName))
            ++counts[entry.FolderPath];
    for (const auto& folder : counts)
        findings.push_back(RasterInScalableFinding(folder.first, folder.second));
}

// Each Scalable folder a theme lists that the walk reached only through a link: the folder
// it leads to, listed once, under the theme's spelling.
void AddLinkedRasterInScalable(const ThemeLayout& layout, const LinkedReach& linked, CheckFindings& findings)
{
    for (const AuditTheme& theme : layout.Themes) {
        if (theme.Rules.Rejected)
            continue;
        for (const ListedFolder& folder : theme.Rules.Folders) {
            std::string path = folder.Usable && folder.Type == FolderType::Scalable ? WalkedPathOf(theme, folder) : "";
            struct stat st;
            if (path.empty() || linked.Walked.count(path) || stat(path.c_str(), &st) != 0)
                continue;
            auto listing = linked.Listings->ByIdentity.find(IdentityOfStatus(st));
            if (listing == linked.Listings->ByIdentity.end())
                continue;
            size_t count = 0;
            for (const IconEntry* file : listing->second.Files)
                count += LowerCase(ExtensionOf(file->FileName)) == "png";
            if (count > 0)
                findings.push_back(RasterInScalableFinding(path, count));
        }
    }
}

// Whether lookup reads the theme's folders, so that one it leaves out is worth a finding.
bool ListsItsFolders(const AuditTheme& theme)
{
    return theme.ReadError == 0 && theme.Rules.HasDirectories;
}

void AddUnlistedFolders(const ThemeLayout& layout, const IconEntries& iconFiles, CheckFindings& findings)
{
    std::unordered_set<std::string> seen;
    for (const IconEntry& entry : iconFiles) {
        if (!seen.insert(entry.FolderPath).second)
            continue;
        const FolderPlace* place = PlaceOf(layout, entry.FolderPath);
        // the theme's own folder holds its preview pictures, never icons
        if (!place || place->Theme < 0 || place->Listed || place->Relative.empty())
            continue;
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(place->Theme)];
        if (!ListsItsFolders(theme))
            continue;
        findings.push_back(CheckFinding{WithoutSlash(entry.FolderPath), FindingKind::UnlistedFolder,
                                        theme.Folder + "index.theme"});
    }
}

// The folders a theme lists, as what they are: a folder it holds through a link is not left
// out when the theme lists it under another name.
std::unordered_set<FileIdentity, FileIdentityHash> ListedIdentities(const AuditTheme& theme)
{
    std::unordered_set<FileIdentity, FileIdentityHash> ids;
    for (const ListedFolder& folder : theme.Rules.Folders) {
        struct stat st;
        if (stat((theme.Folder + folder.Name).c_str(), &st) == 0)
            ids.insert(IdentityOfStatus(st));
    }
    return ids;
}

void AddLinkedUnlistedFolders(const ThemeLayout& layout, const LinkedReach& linked, CheckFindings& findings)
{
    std::map<int, std::unordered_set<FileIdentity, FileIdentityHash>> listed;
    for (const LinkedFolder& folder : linked.Folders) {
        FolderPlace place = PlaceInTheme(layout, folder.Theme, folder.Path);
        if (place.Theme < 0 || place.Listed)
            continue;
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(place.Theme)];
        if (!ListsItsFolders(theme))
            continue;
        auto ids = listed.find(place.Theme);
        if (ids == listed.end())
            ids = listed.emplace(place.Theme, ListedIdentities(theme)).first;
        if (!ids->second.count(folder.Identity))
            findings.push_back(
                CheckFinding{WithoutSlash(folder.Path), FindingKind::UnlistedFolder, theme.Folder + "index.theme"});
    }
}

} // namespace

void FindThemeFindings(const ThemeLayout& layout, const IconEntries& iconFiles, CheckFindings& findings,
                       const LinkedReach* linked)
{
    ParentGraphs graphs;
    for (const AuditTheme& theme : layout.Themes) {
        if (!theme.Inside)
            continue;
        AddIndexFindings(theme, graphs, findings);
        AddStaleCache(theme, findings);
    }
    FindMissingNames(layout, findings);
    AddUnlistedFolders(layout, iconFiles, findings);
    AddRasterInScalable(layout, iconFiles, findings);
    if (linked) {
        AddLinkedUnlistedFolders(layout, *linked, findings);
        AddLinkedRasterInScalable(layout, *linked, findings);
    }
}

void FindThemeFileFindings(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                           std::vector<CheckFindings>& perFile, FolderListings* folderListings,
                           CheckFindings* clashes)
{
    for (size_t i = 0; i < files.size(); ++i) {
        const FolderPlace* place = PlaceOf(layout, files[i].FolderPath);
        if (!place || place->Theme < 0)
            continue;
        std::string path = files[i].FolderPath + files[i].FileName;
        std::string reason = BadNameReason(files[i].FileName);
        if (!reason.empty())
            perFile[i].push_back(CheckFinding{path, FindingKind::BadName, reason});
        if (IsRasterInScalable(place, files[i].FileName))
            perFile[i].push_back(CheckFinding{path, FindingKind::RasterInScalable, "PNG in a Scalable folder"});
    }
    FindShadowedFiles(layout, files, walkHasEveryIconFile, perFile, folderListings, clashes);
}

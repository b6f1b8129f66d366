// What the audit finds in themes as lookup reads them: their index files, caches, parents
// and folders, and the file kinds that need the theme (bad-name, raster-in-scalable,
// shadowed, clash).
#include "audit/core/theme_findings.h"

#include "audit/core/icon_name_rule.h"
#include "audit/core/shadowing.h"
#include "audit/core/theme_parents.h"
#include "scan/core/paths.h"

#include <cstring>
#include <sys/stat.h>
#include <unordered_set>

namespace {

std::string WithoutSlash(const std::string& folder)
{
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

void AddIndexFindings(const AuditTheme& theme, CheckFindings& findings)
{
    std::string index = theme.Folder + "index.theme";
    if (theme.ReadError != 0) {
        findings.push_back(CheckFinding{index, FindingKind::Unreadable, strerror(theme.ReadError)});
        return;
    }
    for (const std::string& error : theme.Rules.Errors)
        findings.push_back(CheckFinding{index, FindingKind::IndexError, error});
    for (const std::string& missing :
         MissingParents(theme.Folder, theme.Rules.Inherits, IconFolders(theme.Folder)))
        findings.push_back(CheckFinding{index, FindingKind::InheritsMissing, missing});
}

// Lookup ignores a cache older than the theme's folder or any folder it lists, as it
// compares the times in whole seconds.
void AddStaleCache(const AuditTheme& theme, CheckFindings& findings)
{
    std::string cache = theme.Folder + "icon-theme.cache";
    struct stat cacheStatus, folderStatus;
    if (stat(cache.c_str(), &cacheStatus) != 0 || !S_ISREG(cacheStatus.st_mode))
        return;
    std::vector<std::string> folders{theme.Folder};
    for (const ListedFolder& listed : theme.Rules.Folders)
        folders.push_back(theme.Folder + listed.Name);
    for (const std::string& folder : folders) {
        if (stat(folder.c_str(), &folderStatus) == 0 && folderStatus.st_mtime > cacheStatus.st_mtime) {
            findings.push_back(CheckFinding{cache, FindingKind::StaleCache, WithoutSlash(folder)});
            return;
        }
    }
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
        if (theme.ReadError != 0 || !theme.Rules.HasDirectories)
            continue;
        findings.push_back(CheckFinding{WithoutSlash(entry.FolderPath), FindingKind::UnlistedFolder,
                                        theme.Folder + "index.theme"});
    }
}

} // namespace

void FindThemeFindings(const ThemeLayout& layout, const IconEntries& iconFiles, CheckFindings& findings)
{
    for (const AuditTheme& theme : layout.Themes) {
        if (!theme.Inside)
            continue;
        AddIndexFindings(theme, findings);
        AddStaleCache(theme, findings);
    }
    AddUnlistedFolders(layout, iconFiles, findings);
}

void FindThemeFileFindings(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                           std::vector<CheckFindings>& perFile)
{
    for (size_t i = 0; i < files.size(); ++i) {
        const FolderPlace* place = PlaceOf(layout, files[i].FolderPath);
        if (!place || place->Theme < 0)
            continue;
        std::string path = files[i].FolderPath + files[i].FileName;
        std::string reason = BadNameReason(files[i].FileName);
        if (!reason.empty())
            perFile[i].push_back(CheckFinding{path, FindingKind::BadName, reason});
        bool isPng = LowerCase(ExtensionOf(files[i].FileName)) == "png";
        if (isPng && place->Listed && place->Listed->Usable && place->Listed->Type == FolderType::Scalable)
            perFile[i].push_back(CheckFinding{path, FindingKind::RasterInScalable, "PNG in a Scalable folder"});
    }
    FindShadowedFiles(layout, files, walkHasEveryIconFile, perFile);
}

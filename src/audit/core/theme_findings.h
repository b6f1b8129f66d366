// What the audit finds in themes as lookup reads them: their index files, caches, parents
// and folders, and the file kinds that need the theme (bad-name, raster-in-scalable,
// shadowed).
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/linked_folders.h"
#include "audit/core/theme_layout.h"

#include <vector>

// The findings about the themes themselves: index-error and unreadable for index.theme,
// inherits-missing, stale-cache, missing-name, for the themes whose files lie inside the audited
// folder; unlisted-folder for every folder of iconFiles (the .png, .svg and .xpm files
// of the walk) that a theme's Directories leaves out; raster-in-scalable once for each
// Scalable folder with PNG files, with their count. With linked, the same for the folders
// that a theme holds through links, under its own spelling of them.
void FindThemeFindings(const ThemeLayout& layout, const IconEntries& iconFiles, CheckFindings& findings,
                       const LinkedReach* linked = nullptr);
// bad-name, raster-in-scalable (for the rows), shadowed and clash for files (files of the walk,
// every folder placed in layout), added to perFile[i] for files[i]; walkHasEveryIconFile,
// folderListings and clashes as for FindShadowedFiles.
void FindThemeFileFindings(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                           std::vector<CheckFindings>& perFile, FolderListings* folderListings = nullptr,
                           CheckFindings* clashes = nullptr);

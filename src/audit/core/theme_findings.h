// What the audit finds in themes as lookup reads them: their index files, caches, parents
// and folders, and the file kinds that need the theme (bad-name, raster-in-scalable,
// shadowed).
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/theme_layout.h"

#include <vector>

// The findings about the themes themselves: index-error and unreadable for index.theme,
// inherits-missing, stale-cache, for the themes whose files lie inside the audited
// folder; unlisted-folder for every folder of iconFiles (the .png, .svg and .xpm files
// of the walk) that a theme's Directories leaves out; raster-in-scalable once for each
// Scalable folder with PNG files, with their count.
void FindThemeFindings(const ThemeLayout& layout, const IconEntries& iconFiles, CheckFindings& findings);
// bad-name, raster-in-scalable (for the rows) and shadowed for files (files of the walk, every folder
// placed in layout), added to perFile[i] for files[i]; walkHasEveryIconFile as for
// FindShadowedFiles.
void FindThemeFileFindings(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                           std::vector<CheckFindings>& perFile);

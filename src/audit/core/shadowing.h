// Icons that no toolkit returns at any size and scale, and the requests where the toolkits
// return files of other bytes for one name.
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/theme_layout.h"

#include <string>
#include <vector>

// Asks, for every icon name of files (in folders their themes list), which file each
// toolkit returns at every size 1 to 512 and scale 1 to 3, and adds to perFile[i] a
// shadowed finding when none returns files[i] at any of them. The clashes (requests
// where the toolkits return files of other bytes, a folder of them serving the request)
// go to clashes, one finding for each set of folders, or when clashes is null to
// perFile[i] of each file among those returned, as the window's rows take them. Every
// folder of files is placed in layout. When walkHasEveryIconFile, files holds every .png,
// .svg and .xpm file of the walked folders, and only the theme's folders outside them are
// listed again, each once, or taken from folderListings where it holds them (those listed
// here are added to it).
struct FolderListings;
void FindShadowedFiles(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                       std::vector<CheckFindings>& perFile, FolderListings* folderListings = nullptr,
                       CheckFindings* clashes = nullptr);

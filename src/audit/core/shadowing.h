// Icons that a toolkit does not return at their own folder's size: another file of the same
// name, in a folder that lookup cannot tell apart from theirs there, comes first for it.
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/theme_layout.h"

#include <string>
#include <vector>

// Asks, for every files[i] in a folder its theme lists, which file each toolkit returns
// for its name at the folder's Size and Scale, and adds to perFile[i] a shadowed finding
// when none returns it, a clash when some do and others do not; the detail names the file
// of each toolkit ("GTK 2, GTK 4: a/x.png; GTK 3: b/x.png"). Every folder of files is placed
// in layout. When walkHasEveryIconFile, files holds every .png, .svg and .xpm file of the
// walked folders, and only the theme's folders outside them are listed again, each once, or
// taken from folderListings where it holds them (those listed here are added to it).
struct FolderListings;
void FindShadowedFiles(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                       std::vector<CheckFindings>& perFile, FolderListings* folderListings = nullptr);

// One part of a shadowed or clash detail: the toolkits that return one file.
struct ReturnedGroup {
    std::vector<std::string> Toolkits;   // "GTK 2", "Qt 5", ...
    std::string Path;
};
// The parts of a detail that FindShadowedFiles wrote; a path may hold "; " itself.
std::vector<ReturnedGroup> ReadReturnedText(const std::string& detail);

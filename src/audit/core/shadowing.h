// Icons that lookup never returns: another file of the same name in a folder of the same
// type, size and scale comes first in Directories.
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/theme_layout.h"

#include <vector>

// Adds a shadowed finding to perFile[i] for every files[i] that another file of its theme
// hides, naming the file lookup returns. Every folder of files is placed in layout. When
// walkHasEveryIconFile, files holds every .png, .svg and .xpm file of the walked folders,
// and only the theme's folders outside them are listed again.
void FindShadowedFiles(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                       std::vector<CheckFindings>& perFile);

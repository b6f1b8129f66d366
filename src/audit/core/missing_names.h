// The standard icon names that a theme and every theme lookup searches after it lack.
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/theme_layout.h"
#include "audit/core/theme_parents.h"

#include <string>
#include <vector>

// The folders of the themes lookup searches for a theme (folder ends with '/', inherits from
// its index.theme, graph for its IconFolders), in the order GTK and Qt search them: the
// theme, each parent before the next one and the parents of each before the next parent,
// then hicolor; each theme once.
std::vector<std::string> SearchedThemeFolders(const std::string& folder, const std::vector<std::string>& inherits,
                                              ParentGraph& graph);
// A missing-name finding for each standard name that no searched theme holds, for every theme
// of layout whose index.theme lies inside the audited folder, but hicolor itself (the
// fallback), a theme marked Hidden=true, one that GTK drops (a rejected index.theme) or
// takes for no icons (no Directories).
void FindMissingNames(const ThemeLayout& layout, CheckFindings& findings);

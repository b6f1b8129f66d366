// The parents a theme inherits from: where lookup finds them, which are missing, and loops.
#pragma once
#include <string>
#include <vector>

// The folders lookup finds themes in, for a theme whose folder is themeFolder: the
// theme's own parent folder, ~/.icons, $XDG_DATA_HOME/icons, each $XDG_DATA_DIRS/icons,
// /usr/share/pixmaps; each ends with '/'.
std::vector<std::string> IconFolders(const std::string& themeFolder);
// The inherits-missing details of a theme (folder ends with '/', inherits from its
// index.theme, searched in folders): each parent no folder holds, and the loop when
// the parents lead back to the theme itself ("loop: a, b, a").
std::vector<std::string> MissingParents(const std::string& folder, const std::vector<std::string>& inherits,
                                        const std::vector<std::string>& folders);

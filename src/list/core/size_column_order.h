// Which size folders the sizes window shows, and in which order: the theme's own sizes
// first, smallest first.
#pragma once
#include <string>
#include <vector>

// sizeFolders (the drop-down's names below baseFolder, which ends with '/') in the window's
// order, so that its first MaxSizeColumns are the theme's own sizes: first the folders the
// base folder's index.theme lists (a Directories or ScaledDirectories entry begins with
// their name), then those whose name names a size (32x32, 32x32@2x, 32, ...), then the
// rest; each part in the order of the folders' side (the name's, else the listed Size ×
// Scale; a Scalable one after every fixed side, one of neither last), equals in the order
// given.
std::vector<std::string> OrderSizeColumns(const std::string& baseFolder, const std::vector<std::string>& sizeFolders);

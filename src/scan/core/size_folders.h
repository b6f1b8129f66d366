// The folder walker behind the size drop-down, and how a size is picked by its text.
#pragma once
#include <string>
#include <vector>

// Appends the name of every direct subfolder (by its own type, links excluded) whose
// lower-cased extension is a field of extensionList; "", the size drop-down's list, picks
// names without one.
void ScanSizeFolders(const std::string& folder, std::vector<std::string>& names,
                     const std::string& extensionList = "");
// The item to select for text: the first equal one, else 0; -1 when there are no items.
int SizeEntryIndex(const std::vector<std::string>& items, const std::string& text);
// text without all its trailing '/'.
std::string WithoutTrailingSlashes(const std::string& text);

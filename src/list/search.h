// Searching the icon list by name, and selecting the row found.
#pragma once
#include <string>

// searchText is the search entry's text as UTF-8; it is matched against the names as shown.
void SearchIconList(bool findNext, const std::string& searchText);
void SelectIconRow(int row);
void ShakeMainWindow();

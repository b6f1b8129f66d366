// The order of the icon list and of the size drop-down: names compared as strcasecmp does.
#pragma once
#include "scan/core/walker.h"

#include <string>
#include <vector>

// strcasecmp under the current locale: in UTF-8 locales only A to Z fold.
bool FileNameLess(const std::string& a, const std::string& b);
// Stable, so equal names keep the walk order.
void SortIconEntries(IconEntries& entries);
void SortFolderNames(std::vector<std::string>& names);

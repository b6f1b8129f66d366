// The order of the icon list and of the size drop-down: names compared as strcasecmp does.
#include "list/core/sort_order.h"

#include <algorithm>
#include <strings.h>

bool FileNameLess(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void SortIconEntries(IconEntries& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const IconEntry& a, const IconEntry& b) { return FileNameLess(a.FileName, b.FileName); });
}

void SortFolderNames(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(), FileNameLess);
}

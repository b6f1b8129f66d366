// The name rules of the icon list: sort order, the search match and link targets.
#pragma once
#include "scan/core/walker.h"

#include <string>
#include <vector>

// strcasecmp under the current locale: in UTF-8 locales only A to Z fold.
bool FileNameLess(const std::string& a, const std::string& b);
// Stable, so equal names keep the walk order.
void SortIconEntries(IconEntries& entries);
void SortFolderNames(std::vector<std::string>& names);
// True when name holds search as a contiguous run, letters compared without case.
bool MatchesSearch(const std::string& name, const std::string& search);
// Everything after the last '/', or the whole text.
std::string FilePartOf(const std::string& path);
// The file a link names, resolved lexically against the link's folder: ".." steps up,
// "." and empty steps vanish, an absolute target stays absolute.
std::string ResolveLinkTarget(const std::string& linkFolder, const std::string& target);

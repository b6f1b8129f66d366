// The name rules of the icon list: sort order, the search match and link targets.
#include "list/core/sort_order.h"

#include <algorithm>
#include <cctype>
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

bool MatchesSearch(const std::string& name, const std::string& search)
{
    if (search.empty())
        return true;
    int first = tolower(static_cast<unsigned char>(search[0]));
    const char* rest = search.c_str() + 1;
    size_t restLength = search.size() - 1;
    for (size_t i = 0; i + search.size() <= name.size(); ++i) {
        if (tolower(static_cast<unsigned char>(name[i])) != first)
            continue;
        if (strncasecmp(name.c_str() + i + 1, rest, restLength) == 0)
            return true;
    }
    return false;
}

std::string FilePartOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveLinkTarget(const std::string& linkFolder, const std::string& target)
{
    std::string joined = (!target.empty() && target[0] == '/') ? target : linkFolder + "/" + target;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

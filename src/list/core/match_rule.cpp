// The search match rule: a name matches when it holds the search text, without case.
#include "list/core/match_rule.h"

#include <cctype>
#include <strings.h>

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

// The search match rule: a name matches when it holds the search text, without case.
#pragma once
#include <string>

// True when name holds search as a contiguous run, letters compared without case.
bool MatchesSearch(const std::string& name, const std::string& search);

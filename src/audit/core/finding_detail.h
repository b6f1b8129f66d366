// The words of a finding's fields: the detail of its report line, and the pieces of it that
// the other reports and the tooltips share.
#pragma once
#include "audit/core/check_findings.h"

#include <string>
#include <vector>

// The toolkits of a span that return one file (or folder).
struct ReturnedGroup {
    std::vector<std::string> Toolkits;   // "GTK 2", "Qt 5", ...
    std::string Path;
};
// Grouped by what they return, in the order of the first of each group; a toolkit that
// returns none is left out.
std::vector<ReturnedGroup> ReturnedGroupsOf(const ReturnedSpan& span);
// "at 16 (scale 1)", "at 16 to 24 (scale 1 to 3)"
std::string SpanSizesText(const ReturnedSpan& span);
// "264 icons: a, b, c, d, e and 259 more"
std::string IconNamesText(const std::vector<std::string>& names);
// The problem in a sentence, for a reader who has no line of the report beside it.
std::string FindingMessage(const CheckFinding& finding);

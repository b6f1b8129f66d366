// What a CI job tunes in the audit's report: the kinds left out, and the summary line.
#include "audit/core/report_filter.h"

#include <algorithm>
#include <map>

namespace {

bool FindKind(const std::string& name, FindingKind& kind)
{
    for (int i = 0; i < FindingKindCount; ++i)
        if (name == FindingKindName(static_cast<FindingKind>(i))) {
            kind = static_cast<FindingKind>(i);
            return true;
        }
    return false;
}

std::string Counted(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

bool ReadIgnoredKinds(const std::vector<std::string>& values, KindSet& kinds, std::string& unknown)
{
    for (const std::string& value : values) {
        for (size_t start = 0; start <= value.size();) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos)
                comma = value.size();
            std::string name = value.substr(start, comma - start);
            FindingKind kind;
            if (!FindKind(name, kind)) {
                unknown = name;
                return false;
            }
            kinds.Has[static_cast<int>(kind)] = true;
            start = comma + 1;
        }
    }
    return true;
}

std::string KindNames()
{
    std::string names;
    for (int i = 0; i < FindingKindCount; ++i)
        names += (i == 0 ? "" : ", ") + std::string(FindingKindName(static_cast<FindingKind>(i)));
    return names;
}

size_t DropIgnored(CheckFindings& findings, const KindSet& ignored)
{
    size_t before = findings.size();
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const CheckFinding& finding) {
                                      return ignored.Has[static_cast<int>(finding.Kind)];
                                  }),
                   findings.end());
    return before - findings.size();
}

std::string SummaryText(size_t pngCount, size_t svgCount, const CheckFindings& findings, size_t ignoredCount,
                        size_t baselineCount)
{
    std::map<std::string, size_t> byKind;
    for (const CheckFinding& finding : findings)
        ++byKind[FindingKindName(finding.Kind)];
    std::string text = Counted(pngCount, "PNG file", "PNG files") + ", ";
    if (svgCount > 0)
        text += Counted(svgCount, "SVG file", "SVG files") + ", ";
    text += Counted(findings.size(), "problem", "problems");
    std::string separator = ": ";
    for (const auto& kind : byKind) {
        text += separator + std::to_string(kind.second) + " " + kind.first;
        separator = ", ";
    }
    separator = "; ";
    if (ignoredCount > 0) {
        text += separator + std::to_string(ignoredCount) + " ignored";
        separator = ", ";
    }
    if (baselineCount > 0)
        text += separator + std::to_string(baselineCount) + " in the baseline";
    return text;
}

// A baseline: the findings of an earlier text report, left out of the next one, so that a
// CI job fails on new findings only.
#include "audit/core/baseline_file.h"

#include "audit/core/path_escape.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

bool ReadBaselineFile(const std::string& path, BaselineLines& lines)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    bool failed = ferror(file) != 0;
    int error = errno;
    fclose(file);
    if (failed) {
        errno = error;
        return false;
    }
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // a line of the audit never holds a CR of its own: it writes one as \r
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r')
            --length;
        lines.insert(text.substr(start, length));
        start = end + 1;
    }
    return true;
}

namespace {

using FolderSet = std::set<std::string>;   // escaped as the lines write them

// The folders a clash line's detail names: what follows each " take " or " takes " up to the
// next "; " or " | ", before the count of its icons.
FolderSet FoldersOfClashDetail(const std::string& detail)
{
    FolderSet folders;
    size_t icons = detail.rfind(" icon");
    size_t end = icons == std::string::npos ? detail.size() : detail.rfind("; ", icons);
    if (end == std::string::npos)
        end = detail.size();
    for (size_t at = 0; at < end;) {
        size_t take = detail.find(" take", at);
        if (take == std::string::npos || take >= end)
            break;
        size_t start = detail.compare(take, 7, " takes ") == 0 ? take + 7 : take + 6;
        size_t stop = std::min({detail.find("; ", start), detail.find(" | ", start), end});
        folders.insert(detail.substr(start, stop - start));
        at = stop;
    }
    return folders;
}

// The clash lines by kind and path: a clash is matched by its folders, whatever icons it
// names, so that a new icon of a known clash is no new finding.
using ClashLines = std::map<std::string, std::set<FolderSet>>;

ClashLines ClashLinesOf(const BaselineLines& lines)
{
    ClashLines clashes;
    for (const std::string& line : lines) {
        if (line.compare(0, 6, "clash\t") != 0)
            continue;
        size_t tab = line.find('\t', 6);
        if (tab != std::string::npos)
            clashes[line.substr(0, tab)].insert(FoldersOfClashDetail(line.substr(tab + 1)));
    }
    return clashes;
}

bool HoldsClash(const ClashLines& clashes, const CheckFinding& finding)
{
    if (finding.Kind != FindingKind::Clash || !finding.Answers || finding.Answers->Folders.empty())
        return false;
    auto known = clashes.find(std::string(FindingKindName(finding.Kind)) + '\t' + EscapeBytes(finding.Path));
    if (known == clashes.end())
        return false;
    FolderSet folders;
    for (const std::string& folder : finding.Answers->Folders)
        folders.insert(EscapeBytes(folder));
    return known->second.count(folders) > 0;
}

} // namespace

size_t DropBaselined(CheckFindings& findings, const BaselineLines& lines)
{
    if (lines.empty())
        return 0;
    ClashLines clashes = ClashLinesOf(lines);
    size_t before = findings.size();
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const CheckFinding& finding) {
                                      return lines.count(FindingLine(finding)) > 0 || HoldsClash(clashes, finding);
                                  }),
                   findings.end());
    return before - findings.size();
}

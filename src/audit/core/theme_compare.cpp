// Two trees of one theme (two releases, or a theme and its variant): the names and sizes
// the new one lacks, and those it adds.
#include "audit/core/theme_compare.h"

#include "audit/core/check_command.h"
#include "audit/core/missing_names.h"
#include "audit/core/path_escape.h"
#include "audit/core/report_filter.h"
#include "audit/core/report_formats.h"
#include "audit/core/theme_names.h"
#include "scan/core/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_set>

namespace {

bool ReadNames(const std::string& folder, ThemeNames& names)
{
    if (!ReadThemeNamesIndex(EnsureTrailingSlash(folder), names)) {
        errno = names.ReadError;
        return false;
    }
    ListThemeNames(names);
    SortNameHolders(names);
    return true;
}

// The names of the themes lookup searches after the theme, each read once.
std::unordered_set<std::string> InheritedNames(const ThemeNames& theme)
{
    std::unordered_set<std::string> inherited;
    ParentGraph graph;
    graph.Folders = IconFolders(theme.Folder);
    std::vector<std::string> searched = SearchedThemeFolders(theme.Folder, theme.Rules.Inherits, graph);
    for (size_t i = 1; i < searched.size(); ++i) {
        ThemeNames parent;
        if (!ReadThemeNamesIndex(searched[i], parent) || parent.Rules.Rejected)
            continue;
        ListThemeNames(parent);
        for (const auto& name : parent.Holders)
            inherited.insert(std::string(name.first));
    }
    return inherited;
}

// The sizes of a name's folders, each once, in listed order.
std::vector<std::string> SizesOf(const ThemeNames& names, const std::vector<NameHolder>& holders)
{
    std::vector<std::string> sizes;
    for (const NameHolder& holder : holders) {
        std::string label = SizeLabel(names.Rules.Folders[holder.Folder]);
        if (std::find(sizes.begin(), sizes.end(), label) == sizes.end())
            sizes.push_back(label);
    }
    return sizes;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string text;
    for (const std::string& part : texts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string ContextOf(const ThemeNames& names, const std::vector<NameHolder>& holders)
{
    const std::string& context = names.Contexts[holders.front().Folder];
    return context.empty() ? "no Context" : context;
}

std::string PathOf(const ThemeNames& names, const NameHolder& holder)
{
    return names.Folder + names.Rules.Folders[holder.Folder].Name + "/" + std::string(holder.FileName);
}

// A finding for each name of from that to and the themes searched after it lack.
void AddLackedNames(const ThemeNames& from, const ThemeNames& to, const std::unordered_set<std::string>& inherited,
                    FindingKind kind, CheckFindings& findings)
{
    for (const auto& entry : from.Holders) {
        if (entry.second.empty() || to.Holders.count(entry.first) || inherited.count(std::string(entry.first)))
            continue;
        findings.push_back(CheckFinding{PathOf(from, entry.second.front()), kind,
                                        ContextOf(from, entry.second) + "; sizes " +
                                            Joined(SizesOf(from, entry.second))});
    }
}

void AddRemovedSizes(const ThemeNames& oldNames, const ThemeNames& newNames, CheckFindings& findings)
{
    for (const auto& entry : oldNames.Holders) {
        auto kept = newNames.Holders.find(entry.first);
        if (entry.second.empty() || kept == newNames.Holders.end() || kept->second.empty())
            continue;
        std::vector<std::string> newSizes = SizesOf(newNames, kept->second), removed;
        const NameHolder* first = nullptr;
        for (const NameHolder& holder : entry.second) {
            std::string label = SizeLabel(oldNames.Rules.Folders[holder.Folder]);
            if (std::find(newSizes.begin(), newSizes.end(), label) != newSizes.end() ||
                std::find(removed.begin(), removed.end(), label) != removed.end())
                continue;
            removed.push_back(label);
            first = first ? first : &holder;
        }
        if (first)
            findings.push_back(CheckFinding{PathOf(oldNames, *first), FindingKind::RemovedSize,
                                            ContextOf(oldNames, entry.second) + "; removed " + Joined(removed) +
                                                "; the new tree has " + Joined(newSizes)});
    }
}

// "3 problems: 1 removed-name, 2 removed-size; 4 ignored", kinds by name.
std::string CompareSummary(const CheckFindings& findings, size_t ignoredCount)
{
    std::map<std::string, size_t> counts;
    for (const CheckFinding& finding : findings)
        ++counts[FindingKindName(finding.Kind)];
    std::string text = std::to_string(findings.size()) + (findings.size() == 1 ? " problem" : " problems");
    for (const auto& kind : counts)
        text += (kind.first == counts.begin()->first ? ": " : ", ") + std::to_string(kind.second) + " " + kind.first;
    return ignoredCount ? text + "; " + std::to_string(ignoredCount) + " ignored" : text;
}

} // namespace

bool CompareThemes(const std::string& oldFolder, const std::string& newFolder, bool added, CheckFindings& findings)
{
    ThemeNames oldNames, newNames;
    if (!ReadNames(oldFolder, oldNames) || !ReadNames(newFolder, newNames))
        return false;
    AddLackedNames(oldNames, newNames, InheritedNames(newNames), FindingKind::RemovedName, findings);
    AddRemovedSizes(oldNames, newNames, findings);
    if (added)
        AddLackedNames(newNames, oldNames, InheritedNames(oldNames), FindingKind::AddedName, findings);
    return true;
}

int RunThemeCompare(const std::vector<std::string>& folders, const CompareOptions& options, FILE* out, FILE* err)
{
    ReportFormat format;
    KindSet ignored;
    std::string unknown;
    if (!ReadReportFormat(options.Format, format)) {
        fprintf(err, "glimmerbox: --format: unknown format %s; the formats are %s\n",
                EscapeBytes(options.Format).c_str(), ReportFormatNames().c_str());
        return ThemeCheckFailureStatus;
    }
    if (!ReadIgnoredKinds(options.Ignore, ignored, unknown)) {
        fprintf(err, "glimmerbox: --ignore: unknown kind %s; the kinds are %s\n", EscapeBytes(unknown).c_str(),
                KindNames().c_str());
        return ThemeCheckFailureStatus;
    }
    if (folders.size() != 2) {
        fprintf(err, "glimmerbox: --compare needs two folders, OLD and NEW\n");
        return ThemeCheckFailureStatus;
    }
    CheckFindings findings;
    if (!CompareThemes(folders[0], folders[1], options.Added, findings)) {
        fprintf(err, "glimmerbox: cannot read a theme's index.theme in %s or %s: %s\n", EscapeBytes(folders[0]).c_str(),
                EscapeBytes(folders[1]).c_str(), strerror(errno));
        return ThemeCheckFailureStatus;
    }
    size_t ignoredCount = DropIgnored(findings, ignored);
    SortFindings(findings);
    ReportRun run{options.ToolVersion, options.ToolWebsite, folders};
    if (!WriteReport(findings, format, run, out)) {
        fprintf(err, "glimmerbox: cannot write the findings: %s\n", strerror(errno));
        return ThemeCheckFailureStatus;
    }
    fprintf(err, "glimmerbox: %s\n", CompareSummary(findings, ignoredCount).c_str());
    return findings.empty() ? 0 : 1;
}

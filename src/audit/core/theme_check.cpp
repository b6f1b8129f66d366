// The theme audit: every problem of every PNG file below the folders, for scripts and CI.
#include "audit/core/theme_check.h"

#include "audit/core/duplicates.h"
#include "audit/core/file_check.h"
#include "audit/core/path_escape.h"
#include "scan/core/paths.h"
#include "scan/core/walker.h"
#include "audit/core/work_pool.h"

#include <cerrno>
#include <cstring>

namespace {

std::vector<std::string> PathsOf(const IconEntries& entries)
{
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const IconEntry& entry : entries)
        paths.push_back(entry.FolderPath + entry.FileName);
    return paths;
}

bool WriteFindings(const CheckFindings& findings, FILE* out)
{
    for (const CheckFinding& finding : findings) {
        std::string line = FindingLine(finding) + '\n';
        if (fwrite(line.data(), 1, line.size(), out) != line.size())
            return false;
    }
    return fflush(out) == 0;
}

} // namespace

bool CheckThemeFolder(const std::string& folder, unsigned threadCount, CheckFindings& findings)
{
    if (!CanOpenFolder(folder))
        return false;
    IconEntries entries;
    ScanIconFiles(folder, "png", true, true, entries);
    AuditRoot root = MakeAuditRoot(folder);
    std::vector<FileCheck> checks(entries.size());
    RunOnWorkers(entries.size(), threadCount, [&](size_t i) { CheckIconFile(entries[i], root, checks[i]); });
    FindDuplicates(PathsOf(entries), checks, threadCount);
    for (FileCheck& check : checks)
        findings.insert(findings.end(), check.Findings.begin(), check.Findings.end());
    return true;
}

int RunThemeCheck(const std::vector<std::string>& folders, FILE* out, FILE* err)
{
    if (folders.empty()) {
        fprintf(err, "glimmerbox: --check needs at least one folder\n");
        return 2;
    }
    // Every folder is tried first, so that a wrong argument stops the run before any output.
    for (const std::string& folder : folders) {
        if (!CanOpenFolder(folder)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return 2;
        }
    }
    CheckFindings findings;
    for (const std::string& folder : folders) {
        if (!CheckThemeFolder(folder, 0, findings)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return 2;
        }
    }
    SortFindings(findings);
    if (!WriteFindings(findings, out)) {
        fprintf(err, "glimmerbox: cannot write the findings: %s\n", strerror(errno));
        return 2;
    }
    return findings.empty() ? 0 : 1;
}

// The theme audit: every problem of every PNG file below the folders, for scripts and CI.
#include "audit/core/theme_check.h"

#include "audit/core/audit_root.h"
#include "audit/core/check_command.h"
#include "audit/core/duplicates.h"
#include "audit/core/file_check.h"
#include "audit/core/folder_place.h"
#include "audit/core/path_escape.h"
#include "scan/core/paths.h"
#include "scan/core/walker.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool WriteFindings(const CheckFindings& findings, FILE* out)
{
    for (const CheckFinding& finding : findings) {
        std::string line = FindingLine(finding) + '\n';
        if (fwrite(line.data(), 1, line.size(), out) != line.size())
            return false;
    }
    return fflush(out) == 0;
}

// Checks the walk's entries whose folder no earlier walk has held; adds the folders of
// this walk to checkedFolders.
bool CheckWalkedFolder(const std::string& folder, unsigned threadCount, CheckedFolders& checkedFolders,
                       CheckFindings& findings)
{
    AuditRoot root(folder);
    if (root.Fd < 0)
        return false;
    IconEntries entries;
    ScanIconFiles(folder, "png", true, true, entries);
    std::vector<FileCheck> checks(entries.size());
    std::vector<FolderId> folders(entries.size());
    std::vector<char> checked(entries.size(), 0);
    RunOnWorkers(entries.size(), threadCount, [&](size_t i) {
        EntryFolder entryFolder(root, entries[i]);
        if (entryFolder.Fd < 0 || !FolderIdOf(entryFolder.Fd, folders[i]) || checkedFolders.count(folders[i]))
            return;
        checked[i] = 1;
        CheckIconFile(entryFolder.Fd, entries[i], root, checks[i]);
    });
    FindDuplicates(entries, root, checks, threadCount);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!checked[i])
            continue;
        findings.insert(findings.end(), checks[i].Findings.begin(), checks[i].Findings.end());
        checkedFolders.insert(folders[i]);
    }
    return true;
}

// An outer folder before the folders inside it, so that a file below several of them is
// checked as part of the outermost, whatever the order given; equals keep their order.
std::vector<std::string> OutermostFirst(const std::vector<std::string>& folders)
{
    std::vector<std::pair<size_t, std::string>> byDepth;
    for (const std::string& folder : folders) {
        AuditRoot root(folder);
        byDepth.emplace_back(root.Fd < 0 ? 0 : FolderDepth(root.Fd), folder);
    }
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ordered;
    for (auto& folder : byDepth)
        ordered.push_back(std::move(folder.second));
    return ordered;
}

} // namespace

bool CheckThemeFolder(const std::string& folder, unsigned threadCount, CheckFindings& findings)
{
    CheckedFolders checkedFolders;
    return CheckThemeFolder(folder, threadCount, checkedFolders, findings);
}

bool CheckThemeFolder(const std::string& folder, unsigned threadCount, CheckedFolders& checkedFolders,
                      CheckFindings& findings)
{
    if (!CanOpenFolder(folder))
        return false;
    return CheckWalkedFolder(folder, threadCount, checkedFolders, findings);
}

int RunThemeCheck(const std::vector<std::string>& folders, FILE* out, FILE* err)
{
    if (folders.empty()) {
        fprintf(err, "glimmerbox: --check needs at least one folder\n");
        return ThemeCheckFailureStatus;
    }
    // Every folder is tried first, so that a wrong argument stops the run before any output.
    for (const std::string& folder : folders) {
        if (!CanOpenFolder(folder)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return ThemeCheckFailureStatus;
        }
    }
    CheckFindings findings;
    CheckedFolders checkedFolders;
    for (const std::string& folder : OutermostFirst(folders)) {
        if (!CheckThemeFolder(folder, 0, checkedFolders, findings)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return ThemeCheckFailureStatus;
        }
    }
    SortFindings(findings);
    if (!WriteFindings(findings, out)) {
        fprintf(err, "glimmerbox: cannot write the findings: %s\n", strerror(errno));
        return ThemeCheckFailureStatus;
    }
    return findings.empty() ? 0 : 1;
}

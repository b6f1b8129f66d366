// The theme audit: every problem of every PNG file below the folders, for scripts and CI.
#include "audit/core/theme_check.h"

#include "audit/core/duplicates.h"
#include "audit/core/file_check.h"
#include "audit/core/path_escape.h"
#include "audit/core/report_filter.h"
#include "audit/core/theme_findings.h"
#include "audit/core/theme_layout.h"
#include "scan/core/paths.h"
#include "scan/core/walker.h"
#include "audit/core/work_pool.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool CanOpenFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::vector<std::string> PathsOf(const IconEntries& entries)
{
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const IconEntry& entry : entries)
        paths.push_back(entry.FolderPath + entry.FileName);
    return paths;
}

// One walk for the whole audit: the PNG files it checks, and beside them what lookup
// reads of a theme (the other icon files, index.theme).
struct ThemeWalk {
    IconEntries PngFiles;
    IconEntries IconFiles;                  // .png, .svg and .xpm
    std::vector<std::string> ThemeFolders;  // the folders holding index.theme
    WalkFailures Failures;
};

ThemeWalk WalkThemeFolder(const std::string& folder)
{
    ThemeWalk walk;
    IconEntries entries;
    ScanIconFiles(folder, "png;svg;xpm;theme", true, true, entries, &walk.Failures);
    for (IconEntry& entry : entries) {
        std::string extension = LowerCase(ExtensionOf(entry.FileName));
        if (extension == "theme") {
            if (entry.FileName == "index.theme")
                walk.ThemeFolders.push_back(entry.FolderPath);
            continue;
        }
        if (extension == "png")
            walk.PngFiles.push_back(entry);
        walk.IconFiles.push_back(std::move(entry));
    }
    return walk;
}

void AddThemeFindings(const ThemeWalk& walk, const ThemeLayout& layout, CheckFindings& findings)
{
    for (const WalkFailure& failure : walk.Failures)
        findings.push_back(CheckFinding{failure.Path, FindingKind::Unreadable, strerror(failure.Error)});
    FindThemeFindings(layout, walk.IconFiles, findings);
    std::vector<CheckFindings> perFile(walk.IconFiles.size());
    FindThemeFileFindings(layout, walk.IconFiles, perFile);
    for (CheckFindings& fileFindings : perFile)
        findings.insert(findings.end(), fileFindings.begin(), fileFindings.end());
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

bool CheckThemeFolder(const std::string& folder, unsigned threadCount, CheckFindings& findings,
                      size_t* pngFileCount)
{
    if (!CanOpenFolder(folder))
        return false;
    ThemeWalk walk = WalkThemeFolder(folder);
    AuditRoot root = MakeAuditRoot(folder);
    ThemeLayout layout;
    FindThemes(root.Start, root.Absolute, walk.ThemeFolders, layout);
    PlaceFolders(walk.IconFiles, layout);
    root.Themes = &layout;
    const IconEntries& entries = walk.PngFiles;
    std::vector<FileCheck> checks(entries.size());
    RunOnWorkers(entries.size(), threadCount, [&](size_t i) { CheckIconFile(entries[i], root, checks[i]); });
    FindDuplicates(PathsOf(entries), checks, threadCount);
    for (FileCheck& check : checks)
        findings.insert(findings.end(), check.Findings.begin(), check.Findings.end());
    AddThemeFindings(walk, layout, findings);
    if (pngFileCount)
        *pngFileCount = entries.size();
    return true;
}

int RunThemeCheck(const std::vector<std::string>& folders, FILE* out, FILE* err)
{
    return RunThemeCheck(folders, std::vector<std::string>(), out, err);
}

int RunThemeCheck(const std::vector<std::string>& folders, const std::vector<std::string>& ignore, FILE* out,
                  FILE* err)
{
    KindSet ignored;
    std::string unknown;
    if (!ReadIgnoredKinds(ignore, ignored, unknown)) {
        fprintf(err, "glimmerbox: --ignore: unknown kind %s; the kinds are %s\n", EscapeBytes(unknown).c_str(),
                KindNames().c_str());
        return 2;
    }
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
    std::vector<std::string> empty;
    size_t fileCount = 0;
    for (const std::string& folder : folders) {
        size_t pngFiles = 0;
        if (!CheckThemeFolder(folder, 0, findings, &pngFiles)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return 2;
        }
        fileCount += pngFiles;
        if (pngFiles == 0)
            empty.push_back(folder);
    }
    size_t ignoredCount = DropIgnored(findings, ignored);
    SortFindings(findings);
    if (!WriteFindings(findings, out)) {
        fprintf(err, "glimmerbox: cannot write the findings: %s\n", strerror(errno));
        return 2;
    }
    for (const std::string& folder : empty)
        fprintf(err, "glimmerbox: no PNG files below %s\n", EscapeBytes(folder).c_str());
    fprintf(err, "glimmerbox: %s\n", SummaryText(fileCount, findings, ignoredCount).c_str());
    return findings.empty() ? 0 : 1;
}

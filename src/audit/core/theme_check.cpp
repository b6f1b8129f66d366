// The theme audit: every problem of every PNG and SVG file below the folders, for scripts and CI.
#include "audit/core/theme_check.h"

#include "audit/core/audit_root.h"
#include "audit/core/baseline_file.h"
#include "audit/core/check_command.h"
#include "audit/core/duplicates.h"
#include "audit/core/file_check.h"
#include "audit/core/folder_place.h"
#include "audit/core/given_folders.h"
#include "audit/core/icon_name_rule.h"
#include "audit/core/linked_folders.h"
#include "audit/core/path_escape.h"
#include "audit/core/report_filter.h"
#include "audit/core/report_formats.h"
#include "audit/core/step_summary.h"
#include "audit/core/theme_findings.h"
#include "audit/core/theme_layout.h"
#include "scan/core/paths.h"
#include "scan/core/walker.h"
#include "scan/core/work_pool.h"
#include "svg/core/draw_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// One walk for the whole audit: the PNG and SVG files it checks, and beside them what
// lookup reads of a theme (the icon files, index.theme).
struct ThemeWalk {
    IconEntries CheckedFiles;               // .png, then .svg and .svgz
    size_t PngCount = 0;                    // the first of CheckedFiles
    IconEntries IconFiles;                  // .png, .svg and .xpm: what lookup takes
    std::vector<std::string> ThemeFolders;  // the folders holding index.theme
    WalkFailures Failures;
    WalkedFolders Folders;                  // every folder listed
    FolderLinks Links;                      // the links to folders, which the walk does not follow
};

ThemeWalk WalkThemeFolder(const std::string& folder)
{
    ThemeWalk walk;
    WalkOptions options;
    options.ExtensionList = "png;svg;svgz;xpm;theme";
    options.Failures = &walk.Failures;
    options.Folders = &walk.Folders;
    options.LinksToFolders = &walk.Links;
    IconEntries entries, drawings;
    ScanIconFiles(folder, options, entries);
    for (IconEntry& entry : entries) {
        std::string extension = LowerCase(ExtensionOf(entry.FileName));
        if (extension == "theme") {
            if (entry.FileName == "index.theme")
                walk.ThemeFolders.push_back(entry.FolderPath);
            continue;
        }
        if (extension == "png")
            walk.CheckedFiles.push_back(entry);
        else if (extension == "svg" || extension == "svgz")
            drawings.push_back(entry);
        if (extension != "svgz")
            walk.IconFiles.push_back(std::move(entry));
    }
    walk.PngCount = walk.CheckedFiles.size();
    walk.CheckedFiles.insert(walk.CheckedFiles.end(), drawings.begin(), drawings.end());
    return walk;
}

// The folder a finding is about: an unlisted or Scalable folder itself (for one reached
// through a link, the walked folder that holds the link), else the folder of its file (a
// theme's folder for its index and cache).
std::string FolderOfFinding(const CheckFinding& finding, const LinkedReach& linked)
{
    if (finding.Kind != FindingKind::UnlistedFolder && finding.Kind != FindingKind::RasterInScalable &&
        finding.Kind != FindingKind::Clash)
        return finding.Path.substr(0, finding.Path.rfind('/') + 1);
    std::string folder = EnsureTrailingSlash(finding.Path);
    if (!linked.Listings)
        return folder;
    while (!folder.empty() && !linked.Walked.count(folder))
        folder = ParentFolderOf(folder);
    return folder;
}

// Which folders of a walk an earlier walk has held, each opened once, relative to the root.
struct HeldFolders {
    const AuditRoot& Root;
    const CheckedFolders& Before;
    CheckedFolders& Covered;
    std::unordered_map<std::string, bool> Known;

    bool HeldBefore(const std::string& folderPath)
    {
        auto known = Known.find(folderPath);
        if (known != Known.end())
            return known->second;
        std::string below = folderPath.size() > Root.Start.size() ? folderPath.substr(Root.Start.size()) : "";
        int fd = OpenFolderPath(Root.Fd, below.empty() ? "." : below, O_RDONLY);
        FileIdentity id;
        bool held = false;
        if (fd >= 0 && FolderIdentityOf(fd, id)) {
            held = Before.count(id) > 0;
            Covered.insert(id);
        }
        if (fd >= 0)
            close(fd);
        return Known[folderPath] = held;
    }
};

// Lookup takes no .svgz file, so of the theme's rules only the one on names applies to them.
void AddCompressedDrawingNames(const ThemeWalk& walk, const ThemeLayout& layout, CheckFindings& found)
{
    for (size_t i = walk.PngCount; i < walk.CheckedFiles.size(); ++i) {
        const IconEntry& entry = walk.CheckedFiles[i];
        const FolderPlace* place = PlaceOf(layout, entry.FolderPath);
        if (LowerCase(ExtensionOf(entry.FileName)) != "svgz" || !place || place->Theme < 0)
            continue;
        std::string reason = BadNameReason(entry.FileName);
        if (!reason.empty())
            found.push_back(CheckFinding{entry.FolderPath + entry.FileName, FindingKind::BadName, reason});
    }
}

// The findings about the themes, their folders and the kinds of files that need them, but
// for what an earlier walk has held.
void AddThemeFindings(const ThemeWalk& walk, const ThemeLayout& layout, HeldFolders& held,
                      CheckFindings& findings)
{
    CheckFindings found;
    for (const WalkFailure& failure : walk.Failures)
        found.push_back(CheckFinding{failure.Path, FindingKind::Unreadable, strerror(failure.Error)});
    // the folders that themes hold through links are read from the walk's own listings where
    // it has them, and each other folder is listed once, for every theme that reaches it
    FolderListings listings;
    LinkedReach linked;
    if (!walk.Links.empty()) {
        AddWalkedFolders(walk.IconFiles, walk.Folders, walk.Links, true, listings);
        linked.Folders = FindLinkedFolders(layout, walk.Folders, walk.Links, listings, found);
        linked.Listings = &listings;
        for (const WalkedFolder& folder : walk.Folders)
            linked.Walked.insert(folder.Path);
    }
    FindThemeFindings(layout, walk.IconFiles, found, linked.Listings ? &linked : nullptr);
    std::vector<CheckFindings> perFile(walk.IconFiles.size());
    FindThemeFileFindings(layout, walk.IconFiles, true, perFile, &listings, &found);
    // raster-in-scalable is told once for each folder, above
    for (CheckFindings& fileFindings : perFile)
        for (CheckFinding& finding : fileFindings)
            if (finding.Kind != FindingKind::RasterInScalable)
                found.push_back(std::move(finding));
    AddCompressedDrawingNames(walk, layout, found);
    for (CheckFinding& finding : found)
        if (!held.HeldBefore(FolderOfFinding(finding, linked)))
            findings.push_back(std::move(finding));
}

// Checks the walk's entries whose folder no earlier walk has held; adds the folders of
// this walk to checkedFolders.
bool CheckWalkedFolder(const std::string& folder, unsigned threadCount, CheckedFolders& checkedFolders,
                       CheckFindings& findings, CheckedFileCounts* counts, GivenFolders* given)
{
    AuditRoot root(folder);
    if (root.Fd < 0)
        return false;
    ThemeWalk walk = WalkThemeFolder(folder);
    ThemeLayout layout;
    FindThemes(root.Start, root.Absolute, walk.ThemeFolders, layout, root.Fd);
    PlaceFolders(walk.IconFiles, layout);
    PlaceFolders(walk.CheckedFiles, layout);
    root.Themes = &layout;
    const IconEntries& entries = walk.CheckedFiles;
    std::vector<FileCheck> checks(entries.size());
    std::vector<FileIdentity> folders(entries.size());
    std::vector<char> checked(entries.size(), 0);
    CheckedFolders covered;
    HeldFolders held{root, checkedFolders, covered, {}};
    CheckFindings themeFindings;
    // the themes' findings need no file's contents, so they are found beside the checks
    RunAlongside([&] { AddThemeFindings(walk, layout, held, themeFindings); }, [&] {
        RunOnWorkers(entries.size(), threadCount, [&](size_t i) {
            EntryFolder entryFolder(root, entries[i]);
            if (entryFolder.Fd < 0 || !FolderIdentityOf(entryFolder.Fd, folders[i]) || checkedFolders.count(folders[i]))
                return;
            checked[i] = 1;
            CheckIconFile(entryFolder.Fd, entries[i], root, checks[i]);
        });
        FindDuplicates(entries, root, checks, threadCount);
    });
    findings.insert(findings.end(), themeFindings.begin(), themeFindings.end());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!checked[i])
            continue;
        findings.insert(findings.end(), checks[i].Findings.begin(), checks[i].Findings.end());
        checkedFolders.insert(folders[i]);
    }
    checkedFolders.insert(covered.begin(), covered.end());
    // with one folder given there is nothing to answer from this walk
    if (given && given->Given.size() > 1)
        NoteGivenWithPng(root, entries, *given);
    if (counts) {
        counts->WalkedWhole = walk.Failures.empty();
        auto firstSvg = checked.begin() + static_cast<std::ptrdiff_t>(walk.PngCount);
        counts->Walked = walk.PngCount;
        counts->Checked = static_cast<size_t>(std::count(checked.begin(), firstSvg, 1));
        counts->SvgWalked = entries.size() - walk.PngCount;
        counts->SvgChecked = static_cast<size_t>(std::count(firstSvg, checked.end(), 1));
    }
    return true;
}

// An outer folder before the folders inside it, so that a file below several of them is
// checked as part of the outermost, whatever the order given; equals keep their order.
std::vector<std::string> OutermostFirst(const std::vector<std::string>& folders)
{
    std::vector<std::pair<size_t, std::string>> byDepth;
    for (const std::string& folder : folders) {
        int fd = OpenFolderPath(AT_FDCWD, EnsureTrailingSlash(folder), O_RDONLY);
        byDepth.emplace_back(fd < 0 ? 0 : FolderDepth(fd), folder);
        if (fd >= 0)
            close(fd);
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
                      CheckFindings& findings, CheckedFileCounts* counts, GivenFolders* given)
{
    if (!CanOpenFolder(folder))
        return false;
    return CheckWalkedFolder(folder, threadCount, checkedFolders, findings, counts, given);
}

int RunThemeCheck(const std::vector<std::string>& folders, FILE* out, FILE* err)
{
    return RunThemeCheck(folders, CheckOptions(), out, err);
}

namespace {

// What the options ask for, read.
struct ReportChoice {
    KindSet Ignored;
    ReportFormat Format = ReportFormat::Text;
    BaselineLines Baseline;
};

// The arguments' faults, each one line on err; every folder is tried first, so that a wrong
// argument stops the run before any output.
bool ArgumentsHold(const std::vector<std::string>& folders, const CheckOptions& options, ReportChoice& choice,
                   FILE* err)
{
    std::string unknown;
    if (!ReadReportFormat(options.Format, choice.Format)) {
        fprintf(err, "glimmerbox: --format: unknown format %s; the formats are %s\n",
                EscapeBytes(options.Format).c_str(), ReportFormatNames().c_str());
        return false;
    }
    std::string fault = options.HasBaseline ? ReadBaselineFile(options.Baseline, choice.Baseline) : "";
    if (!fault.empty()) {
        fprintf(err, "glimmerbox: cannot use the baseline %s: %s\n", EscapeBytes(options.Baseline).c_str(),
                fault.c_str());
        return false;
    }
    if (!ReadIgnoredKinds(options.Ignore, choice.Ignored, unknown)) {
        fprintf(err, "glimmerbox: --ignore: unknown kind %s; the kinds are %s\n", EscapeBytes(unknown).c_str(),
                KindNames().c_str());
        return false;
    }
    if (folders.empty()) {
        fprintf(err, "glimmerbox: --check needs at least one folder\n");
        return false;
    }
    for (const std::string& folder : folders) {
        if (!CanOpenFolder(folder)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return false;
        }
    }
    return true;
}

} // namespace

int RunThemeCheck(const std::vector<std::string>& folders, const CheckOptions& options, FILE* out, FILE* err)
{
    ReportChoice choice;
    if (!ArgumentsHold(folders, options, choice, err))
        return ThemeCheckFailureStatus;
    CheckFindings findings;
    CheckedFolders checkedFolders;
    std::vector<std::string> empty;
    size_t pngCount = 0, svgCount = 0;
    GivenFolders given = GivenFoldersOf(folders);
    for (const std::string& folder : OutermostFirst(folders)) {
        size_t walked = 0;
        if (WalkedBefore(folder, given, walked)) {
            if (walked == 0)
                empty.push_back(folder);
            continue;
        }
        CheckedFileCounts counts;
        if (!CheckThemeFolder(folder, 0, checkedFolders, findings, &counts, &given)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return ThemeCheckFailureStatus;
        }
        FileIdentity id;
        if (counts.WalkedWhole && GivenFolderId(folder, id))
            given.WalkedWhole.emplace(id, counts.Walked + counts.SvgWalked);
        pngCount += counts.Checked;
        svgCount += counts.SvgChecked;
        if (counts.Walked == 0 && counts.SvgWalked == 0)
            empty.push_back(folder);
    }
    DrawPoolFigures drawing = EndRunDrawPool();
    size_t ignoredCount = DropIgnored(findings, choice.Ignored);
    size_t baselineCount = DropBaselined(findings, choice.Baseline);
    SortFindings(findings);
    ReportRun run{options.ToolVersion, options.ToolWebsite, folders};
    if (!WriteReport(findings, choice.Format, run, out)) {
        fprintf(err, "glimmerbox: cannot write the findings: %s\n", strerror(errno));
        return ThemeCheckFailureStatus;
    }
    const char* summary = getenv("GITHUB_STEP_SUMMARY");
    if (choice.Format == ReportFormat::Github && summary && *summary && !AppendStepSummary(summary, findings, folders))
        fprintf(err, "glimmerbox: cannot write the step summary %s: %s\n", EscapeBytes(summary).c_str(),
                strerror(errno));
    for (const std::string& folder : empty)
        fprintf(err, "glimmerbox: no PNG or SVG files below %s\n", EscapeBytes(folder).c_str());
    fprintf(err, "glimmerbox: %s\n", SummaryText(pngCount, svgCount, findings, ignoredCount, baselineCount).c_str());
    // for the tests and the benchmarks, which see the program's own peak but not its workers'
    if (getenv("GLIMMERBOX_DRAW_FIGURES"))
        fprintf(err, "glimmerbox: drawing workers: %zu started, %ld KiB at their peaks together\n", drawing.Started,
                drawing.PeakKiB);
    return findings.empty() ? 0 : 1;
}

// The coverage report from the command line: glimmerbox --coverage FOLDER...
#include "audit/core/coverage_command.h"

#include "audit/core/audit_root.h"
#include "audit/core/check_command.h"
#include "audit/core/coverage_report.h"
#include "audit/core/path_escape.h"
#include "audit/core/theme_layout.h"
#include "scan/core/paths.h"

#include <cerrno>
#include <cstring>

namespace {

// The theme's names from the walk's files of its listed folders; the listed folders that
// the walk holds no file of are listed here.
ThemeNames NamesOfTheme(const ThemeLayout& layout, int t, const IconEntries& files)
{
    const AuditTheme& theme = layout.Themes[static_cast<size_t>(t)];
    ThemeNames names;
    ReadThemeNamesIndex(theme.Folder, names);
    std::vector<bool> walked(names.Rules.Folders.size(), false);
    const FolderPlace* place = nullptr;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i == 0 || files[i].FolderPath != files[i - 1].FolderPath)
            place = PlaceOf(layout, files[i].FolderPath);
        if (!place || place->Theme != t || !place->Listed || !place->Listed->Usable)
            continue;
        size_t folder = static_cast<size_t>(place->Listed - theme.Rules.Folders.data());
        // the theme's index was read twice: the same file, the same folders in the same order
        if (folder >= names.Rules.Folders.size())
            continue;
        walked[folder] = true;
        OfferNameFile(names, folder, files[i].FileName);
    }
    ListThemeNames(names, walked);
    SortNameHolders(names);
    return names;
}

} // namespace

bool CoverThemeFolder(const std::string& folder, std::vector<ThemeCoverage>& themes)
{
    AuditRoot root(folder);
    if (root.Fd < 0)
        return false;
    WalkOptions options;
    options.ExtensionList = "png;svg;xpm;theme";
    IconEntries entries, files;
    ScanIconFiles(folder, options, entries);
    std::vector<std::string> themeFolders;
    for (IconEntry& entry : entries) {
        if (entry.FileName == "index.theme")
            themeFolders.push_back(entry.FolderPath);
        else if (LowerCase(ExtensionOf(entry.FileName)) != "theme")
            files.push_back(std::move(entry));
    }
    entries = IconEntries();
    ThemeLayout layout;
    FindThemes(root.Start, root.Absolute, themeFolders, layout, root.Fd);
    PlaceFolders(files, layout);
    for (size_t t = 0; t < layout.Themes.size(); ++t) {
        const AuditTheme& theme = layout.Themes[t];
        if (!theme.Inside || theme.ReadError != 0 || !theme.Rules.HasDirectories)
            continue;
        themes.push_back(CoverageOf(NamesOfTheme(layout, static_cast<int>(t), files)));
    }
    return true;
}

int RunThemeCoverage(const std::vector<std::string>& folders, const std::string& format, FILE* out, FILE* err)
{
    if (format != "text" && format != "json") {
        fprintf(err, "glimmerbox: --format: unknown format %s for --coverage; the formats are text, json\n",
                EscapeBytes(format).c_str());
        return ThemeCheckFailureStatus;
    }
    if (folders.empty()) {
        fprintf(err, "glimmerbox: --coverage needs at least one folder\n");
        return ThemeCheckFailureStatus;
    }
    for (const std::string& folder : folders) {
        if (!CanOpenFolder(folder)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return ThemeCheckFailureStatus;
        }
    }
    for (const std::string& folder : folders) {
        std::vector<ThemeCoverage> themes;
        if (!CoverThemeFolder(folder, themes)) {
            fprintf(err, "glimmerbox: cannot read folder %s: %s\n", EscapeBytes(folder).c_str(), strerror(errno));
            return ThemeCheckFailureStatus;
        }
        bool written = format == "json" ? WriteCoverageJson(themes, out) : WriteCoverageText(themes, out);
        if (!written || fflush(out) != 0) {
            fprintf(err, "glimmerbox: cannot write the coverage: %s\n", strerror(errno));
            return ThemeCheckFailureStatus;
        }
    }
    return 0;
}

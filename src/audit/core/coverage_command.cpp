// The coverage report from the command line: glimmerbox --coverage FOLDER...
#include "audit/core/coverage_command.h"

#include "audit/core/audit_root.h"
#include "audit/core/check_command.h"
#include "audit/core/coverage_report.h"
#include "audit/core/folder_listings.h"
#include "audit/core/path_escape.h"
#include "audit/core/theme_layout.h"
#include "scan/core/paths.h"
#include "scan/core/work_pool.h"

#include <cerrno>
#include <cstring>

namespace {

// Whether lookup takes the theme's folders at all, so that its coverage means something.
bool Covers(const AuditTheme& theme)
{
    return theme.Inside && theme.ReadError == 0 && theme.Rules.HasDirectories;
}

// The files of one listed folder of a covered theme: a run of the walk's files, or the
// listing of a folder the walk holds no file of (a link to a folder, one outside the walk).
struct FolderFiles {
    size_t Theme, Folder;
    size_t Begin = 0, End = 0;               // in the walk's files
    const FolderListing* Listing = nullptr;  // for a folder found apart
};

// The runs of the walk's files by listed folder of a covered theme, and the walked folders.
std::vector<FolderFiles> WalkedRuns(const ThemeLayout& layout, const IconEntries& files,
                                    const std::vector<ThemeNames>& names, std::vector<std::vector<bool>>& walked)
{
    std::vector<FolderFiles> runs;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0 && files[i].FolderPath == files[i - 1].FolderPath) {
            if (!runs.empty() && runs.back().End == i)
                runs.back().End = i + 1;
            continue;
        }
        const FolderPlace* place = PlaceOf(layout, files[i].FolderPath);
        if (!place || place->Theme < 0 || !place->Listed || !place->Listed->Usable)
            continue;
        size_t t = static_cast<size_t>(place->Theme);
        size_t folder = static_cast<size_t>(place->Listed - layout.Themes[t].Rules.Folders.data());
        // the index was read twice: the same file gives the same folders in the same order
        if (!Covers(layout.Themes[t]) || folder >= names[t].Rules.Folders.size())
            continue;
        walked[t][folder] = true;
        runs.push_back(FolderFiles{t, folder, i, i + 1, nullptr});
    }
    return runs;
}

// The listed folders that the walk holds no file of, from the walk's own listing of the
// folder they are where it has one, else listed here, each folder once.
void AddUnwalkedRuns(const std::vector<ThemeNames>& names, const std::vector<std::vector<bool>>& walked,
                     FolderListings& listings, std::vector<FolderFiles>& runs)
{
    std::vector<FolderFiles> unwalked;
    std::vector<std::string> paths;
    for (size_t t = 0; t < names.size(); ++t)
        for (size_t f = 0; f < walked[t].size(); ++f)
            if (!walked[t][f] && names[t].Rules.Folders[f].Usable) {
                unwalked.push_back(FolderFiles{t, f, 0, 0, nullptr});
                paths.push_back(names[t].Folder + names[t].Rules.Folders[f].Name);
            }
    std::vector<const FolderListing*> found;
    ListFoldersOnce(paths, "png;svg;xpm", false, listings, found);
    for (size_t i = 0; i < unwalked.size(); ++i)
        if (found[i]) {
            unwalked[i].Listing = found[i];
            runs.push_back(unwalked[i]);
        }
}

// The names of every covered theme from the files of its listed folders, each theme on a
// worker of its own.
std::vector<ThemeNames> NamesOfThemes(const ThemeLayout& layout, const IconEntries& files, FolderListings& listings)
{
    std::vector<ThemeNames> names(layout.Themes.size());
    std::vector<std::vector<bool>> walked(layout.Themes.size());
    for (size_t t = 0; t < layout.Themes.size(); ++t) {
        if (!Covers(layout.Themes[t]))
            continue;
        ReadThemeNamesIndex(layout.Themes[t].Folder, names[t]);
        walked[t].assign(names[t].Rules.Folders.size(), false);
    }
    std::vector<FolderFiles> runs = WalkedRuns(layout, files, names, walked);
    AddUnwalkedRuns(names, walked, listings, runs);
    std::vector<std::vector<const FolderFiles*>> byTheme(names.size());
    for (const FolderFiles& run : runs)
        byTheme[run.Theme].push_back(&run);
    RunOnWorkers(names.size(), 0, [&](size_t t) {
        for (const FolderFiles* run : byTheme[t]) {
            for (size_t i = run->Begin; i < run->End; ++i)
                OfferNameFile(names[t], run->Folder, files[i].FileName);
            if (run->Listing)
                for (const IconEntry* file : run->Listing->Files)
                    OfferNameFile(names[t], run->Folder, file->FileName);
        }
        SortNameHolders(names[t]);
    });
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
    WalkedFolders walkedFolders;
    FolderLinks links;
    options.Folders = &walkedFolders;
    options.LinksToFolders = &links;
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
    FolderListings listings;
    AddWalkedFolders(files, walkedFolders, links, true, listings);
    std::vector<ThemeNames> names = NamesOfThemes(layout, files, listings);
    std::vector<ThemeCoverage> covered(names.size());
    RunOnWorkers(names.size(), 0, [&](size_t t) {
        if (Covers(layout.Themes[t]))
            covered[t] = CoverageOf(names[t]);
    });
    for (size_t t = 0; t < names.size(); ++t)
        if (Covers(layout.Themes[t]))
            themes.push_back(std::move(covered[t]));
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

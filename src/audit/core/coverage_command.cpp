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

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// A file of a listed folder with the name it stands for (the start of its file name), and the
// run of names it falls in (a folder's files are kept by run of names); small, since the
// largest themes hold hundreds of thousands of files.
struct NamedFile {
    NameHolder Holder;
    uint32_t NameLength = 0;
    uint32_t Shard = 0;
};

std::string_view NameOf(const NamedFile& file)
{
    return file.Holder.FileName.substr(0, file.NameLength);
}

// A run of a theme's names, bytewise between two of its splitters.
struct NameShard {
    size_t Theme, Shard;
};

// A run of names holds about this many files, so that the largest theme is spread over
// all cores and the smallest stays whole.
constexpr size_t FilesPerShard = 2048;
constexpr size_t MaxShards = 256;

// Splits each theme's names into runs of about FilesPerShard files at names taken evenly from
// its files: each file gets the run of its name, each run its place in the list of shards.
std::vector<NameShard> ShardNames(const std::vector<FolderFiles>& runs, std::vector<std::vector<NamedFile>>& named,
                                  size_t themeCount)
{
    std::vector<size_t> fileCount(themeCount, 0);
    for (size_t r = 0; r < runs.size(); ++r)
        fileCount[runs[r].Theme] += named[r].size();
    std::vector<size_t> step(themeCount), shardCount(themeCount);
    for (size_t t = 0; t < themeCount; ++t) {
        shardCount[t] = std::min(MaxShards, std::max<size_t>(1, fileCount[t] / FilesPerShard));
        step[t] = std::max<size_t>(1, fileCount[t] / (shardCount[t] * 8));
    }
    // about eight names of each run of names, from every folder
    std::vector<std::vector<std::string_view>> runSamples(runs.size());
    RunOnWorkers(runs.size(), 0, [&](size_t r) {
        size_t t = runs[r].Theme;
        for (size_t i = 0; shardCount[t] > 1 && i < named[r].size(); i += step[t])
            runSamples[r].push_back(NameOf(named[r][i]));
    });
    std::vector<std::vector<std::string_view>> samples(themeCount), splitters(themeCount);
    for (size_t r = 0; r < runs.size(); ++r)
        samples[runs[r].Theme].insert(samples[runs[r].Theme].end(), runSamples[r].begin(), runSamples[r].end());
    for (size_t t = 0; t < themeCount; ++t) {
        std::sort(samples[t].begin(), samples[t].end());
        for (size_t k = 1; k < shardCount[t]; ++k)
            splitters[t].push_back(samples[t][k * samples[t].size() / shardCount[t]]);
    }
    RunOnWorkers(runs.size(), 0, [&](size_t r) {
        const std::vector<std::string_view>& split = splitters[runs[r].Theme];
        for (NamedFile& file : named[r])
            file.Shard = static_cast<uint32_t>(std::upper_bound(split.begin(), split.end(), NameOf(file)) - split.begin());
        std::stable_sort(named[r].begin(), named[r].end(),
                         [](const NamedFile& a, const NamedFile& b) { return a.Shard < b.Shard; });
    });
    std::vector<NameShard> shards;
    for (size_t t = 0; t < themeCount; ++t)
        for (size_t k = 0; k < splitters[t].size() + 1 && fileCount[t] > 0; ++k)
            shards.push_back(NameShard{t, k});
    // the largest themes first, so that no worker starts on one at the end
    std::stable_sort(shards.begin(), shards.end(),
                     [&](const NameShard& a, const NameShard& b) { return fileCount[a.Theme] > fileCount[b.Theme]; });
    return shards;
}

// The coverage of one run of a theme's names, from its files among the theme's runs.
ThemeCoverage CoverShard(const ThemeNames& names, const CoverageFrame& frame, const NameShard& shard,
                         const std::vector<size_t>& runsOfTheme,
                         const std::vector<std::vector<NamedFile>>& named)
{
    std::vector<const NamedFile*> files;
    auto byShard = [](const NamedFile& file, size_t k) { return file.Shard < k; };
    for (size_t r : runsOfTheme)
        for (auto file = std::lower_bound(named[r].begin(), named[r].end(), shard.Shard, byShard);
             file != named[r].end() && file->Shard == shard.Shard; ++file)
            files.push_back(&*file);
    std::sort(files.begin(), files.end(), [](const NamedFile* a, const NamedFile* b) { return NameOf(*a) < NameOf(*b); });
    ThemeCoverage coverage = frame.Empty;
    ShownCache cache;
    std::vector<NameHolder> holders;
    for (size_t i = 0; i < files.size();) {
        size_t end = i;
        holders.clear();
        for (; end < files.size() && NameOf(*files[end]) == NameOf(*files[i]); ++end)
            holders.push_back(files[end]->Holder);
        SortHolders(holders);
        AddCoveredName(names, frame, NameOf(*files[i]), holders, cache, coverage);
        i = end;
    }
    return coverage;
}

// The coverage of every covered theme from the files of its listed folders, on all cores:
// each listed folder's files named on a worker, each theme's names in runs of names.
std::vector<ThemeCoverage> CoverThemes(const ThemeLayout& layout, const IconEntries& files, FolderListings& listings)
{
    size_t themeCount = layout.Themes.size();
    std::vector<ThemeNames> names(themeCount);
    std::vector<CoverageFrame> frames(themeCount);
    RunOnWorkers(themeCount, 0, [&](size_t t) {
        if (!Covers(layout.Themes[t]))
            return;
        ReadThemeNamesIndex(layout.Themes[t].Folder, names[t]);
        frames[t] = CoverageFrameOf(names[t]);
    });
    std::vector<std::vector<bool>> walked(themeCount);
    for (size_t t = 0; t < themeCount; ++t)
        walked[t].assign(names[t].Rules.Folders.size(), false);
    std::vector<FolderFiles> runs = WalkedRuns(layout, files, names, walked);
    AddUnwalkedRuns(names, walked, listings, runs);
    std::vector<std::vector<NamedFile>> named(runs.size());
    RunOnWorkers(runs.size(), 0, [&](size_t r) {
        const FolderFiles& run = runs[r];
        auto offer = [&](const std::string& fileName) {
            NamedFile file;
            std::string_view name;
            if (!NameOfFile(run.Folder, fileName, name, file.Holder))
                return;
            file.NameLength = static_cast<uint32_t>(name.size());
            named[r].push_back(file);
        };
        for (size_t i = run.Begin; i < run.End; ++i)
            offer(files[i].FileName);
        if (run.Listing)
            for (const IconEntry* file : run.Listing->Files)
                offer(file->FileName);
    });
    std::vector<std::vector<size_t>> runsOfTheme(themeCount);
    for (size_t r = 0; r < runs.size(); ++r)
        runsOfTheme[runs[r].Theme].push_back(r);
    std::vector<NameShard> shards = ShardNames(runs, named, themeCount);
    std::vector<ThemeCoverage> parts(shards.size());
    RunOnWorkers(shards.size(), 0, [&](size_t s) {
        size_t t = shards[s].Theme;
        parts[s] = CoverShard(names[t], frames[t], shards[s], runsOfTheme[t], named);
    });
    // each theme's runs joined in the order of their names
    std::vector<std::vector<size_t>> partsOfTheme(themeCount);
    for (size_t s = 0; s < shards.size(); ++s)
        partsOfTheme[shards[s].Theme].push_back(s);
    std::vector<ThemeCoverage> covered(themeCount);
    RunOnWorkers(themeCount, 0, [&](size_t t) {
        if (!Covers(layout.Themes[t]))
            return;
        std::vector<size_t>& own = partsOfTheme[t];
        std::sort(own.begin(), own.end(), [&](size_t a, size_t b) { return shards[a].Shard < shards[b].Shard; });
        covered[t] = own.empty() ? std::move(frames[t].Empty) : std::move(parts[own.front()]);
        for (size_t i = 1; i < own.size(); ++i)
            JoinCoverage(covered[t], std::move(parts[own[i]]));
    });
    return covered;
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
    std::vector<ThemeCoverage> covered = CoverThemes(layout, files, listings);
    for (size_t t = 0; t < covered.size(); ++t)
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

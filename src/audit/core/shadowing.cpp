// Icons that no toolkit returns at any size and scale, and the requests where the toolkits
// return files of other bytes for one name.
#include "audit/core/shadowing.h"

#include "audit/core/clash_causes.h"
#include "audit/core/folder_listings.h"
#include "audit/core/icon_name_rule.h"
#include "audit/core/size_sweep.h"
#include "audit/core/toolkit_lookup.h"
#include "scan/core/file_identity.h"
#include "scan/core/paths.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Name is a view into the file name of one of the entries that the search is given or
// lists, which stay in place until it ends.
struct IconKey {
    int Theme;
    std::string_view Name;
    bool operator==(const IconKey& other) const { return Theme == other.Theme && Name == other.Name; }
};

struct IconKeyHash {
    size_t operator()(const IconKey& key) const
    {
        return std::hash<std::string_view>()(key.Name) ^ (static_cast<size_t>(key.Theme) * 0x9E3779B97F4A7C15ull);
    }
};

// One folder's file of a name: lookup takes PNG before SVG before XPM.
struct Held {
    size_t Folder;                   // index in the theme's Rules.Folders
    const std::string* FolderPath;   // as the theme spells it, ending with '/'
    const std::string* FileName;
    IconFormat Format;
    bool Exists = true;
    bool Walked = false;             // one of the files the search is given
};

bool FileExists(const Held& held)
{
    struct stat st;
    return stat((*held.FolderPath + *held.FileName).c_str(), &st) == 0;
}
using Holders = std::unordered_map<IconKey, std::vector<Held>, IconKeyHash>;

IconFormat FormatOf(const std::string& fileName)
{
    std::string suffix = fileName.substr(fileName.size() - 4);
    return suffix == ".png" ? IconFormat::Png : suffix == ".svg" ? IconFormat::Svg : IconFormat::Xpm;
}

size_t ListedOrder(const AuditTheme& theme, const ListedFolder& folder)
{
    return static_cast<size_t>(&folder - theme.Rules.Folders.data());
}

bool Takes(const FolderPlace* place)
{
    return place && place->Listed && place->Listed->Usable;
}

// GTK's own symbolic pictures, NAME.symbolic.png, stand for NAME before its other files in
// GTK 3 and GTK 4 and for NAME.symbolic in Qt: the audit leaves such names out.
const char SymbolicSuffix[] = ".symbolic.png";

std::string_view SymbolicNameOf(const std::string& fileName)
{
    const size_t length = sizeof SymbolicSuffix - 1;
    if (fileName.size() <= length || fileName.compare(fileName.size() - length, length, SymbolicSuffix) != 0)
        return std::string_view();
    return std::string_view(fileName).substr(0, fileName.size() - length);
}

// The name a file stands for in lookup: NAME of NAME.symbolic.png, else its icon name.
std::string_view LookupNameOf(const std::string& fileName)
{
    std::string_view symbolic = SymbolicNameOf(fileName);
    return symbolic.empty() ? IconNameIn(fileName) : symbolic;
}

void Offer(int theme, size_t folder, const std::string& folderPath, const std::string& fileName, bool walked,
           Holders& holders)
{
    std::string_view symbolic = SymbolicNameOf(fileName);
    if (!symbolic.empty()) {
        holders[IconKey{theme, symbolic}].push_back(
            Held{folder, &folderPath, &fileName, IconFormat::Symbolic, true, walked});
        return;
    }
    std::string_view name = IconNameIn(fileName);
    if (name.empty())
        return;
    holders[IconKey{theme, name}].push_back(Held{folder, &folderPath, &fileName, FormatOf(fileName), true, walked});
}

// Whether the walk has seen every icon file of the theme's folder: it walked all icon
// files, and it walked the folder under its listed name (it never follows a link to a
// folder, whose files are listed apart).
bool WalkHolds(const AuditTheme& theme, const ListedFolder& folder, bool walkHasEveryIconFile,
               const std::unordered_set<std::string>& walked)
{
    return walkHasEveryIconFile && walked.count(WalkedPathOf(theme, folder)) > 0;
}

// The files of a folder of a theme that another listing holds: the theme's spelling of the
// folder once, and the files where the folder's listing holds them.
struct Listing {
    int Theme;
    size_t Folder;
    std::string FolderPath;   // ends with '/'
    std::vector<const IconEntry*> Files;
};

// Lists every usable folder of a theme with files to judge that the walk has not seen whole, as lookup lists it (the .svg files beside the window's rows, the
// folders of a theme outside the audited folder), on all cores. The files found stay in
// listings, where holders point.
using NeededNames = std::unordered_set<IconKey, IconKeyHash>;

void ListReturnableFolders(const ThemeLayout& layout, const std::vector<bool>& hasFiles,
                           bool walkHasEveryIconFile, const std::unordered_set<std::string>& walked,
                           const NeededNames& needed, FolderListings& folderListings, std::vector<Listing>& listings,
                           Holders& holders)
{
    for (size_t t = 0; t < layout.Themes.size(); ++t) {
        const AuditTheme& theme = layout.Themes[t];
        for (const ListedFolder& folder : theme.Rules.Folders) {
            if (hasFiles[t] && folder.Usable && !WalkHolds(theme, folder, walkHasEveryIconFile, walked))
                listings.push_back(Listing{static_cast<int>(t), ListedOrder(theme, folder), {}, {}});
        }
    }
    // themes that link into another one reach the same folder under many names: each
    // folder is listed once, by device and inode, and shared between the listings of it
    std::vector<std::string> paths(listings.size());
    for (size_t i = 0; i < listings.size(); ++i) {
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(listings[i].Theme)];
        paths[i] = theme.Folder + theme.Rules.Folders[listings[i].Folder].Name;
    }
    std::vector<const FolderListing*> found;
    ListFoldersOnce(paths, "png;svg;xpm", false, folderListings, found);
    // a folder that is a link into another theme holds that theme's every icon: only the
    // names of the files checked are kept, under the theme's own spelling of the folder
    RunOnWorkers(listings.size(), 0, [&](size_t i) {
        if (!found[i])
            return;
        listings[i].FolderPath = EnsureTrailingSlash(paths[i]);
        int t = listings[i].Theme;
        for (const IconEntry* file : found[i]->Files)
            if (needed.count(IconKey{t, LookupNameOf(file->FileName)}))
                listings[i].Files.push_back(file);
    });
    for (const Listing& listing : listings)
        for (const IconEntry* file : listing.Files)
            Offer(listing.Theme, listing.Folder, listing.FolderPath, file->FileName, false, holders);
}

// Each folder once, its best file, in listed order.
void SortHolders(Holders& holders)
{
    for (auto& entry : holders) {
        std::vector<Held>& held = entry.second;
        std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
            // a symbolic picture first, so that its name is known to be left out
            auto rank = [](IconFormat format) { return format == IconFormat::Symbolic ? -1 : static_cast<int>(format); };
            return a.Folder != b.Folder ? a.Folder < b.Folder : rank(a.Format) < rank(b.Format);
        });
        held.erase(std::unique(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.Folder == b.Folder; }),
                   held.end());
    }
}

// Which folder each listed folder of a theme is: one that is a link to another holds the
// same files, and returning either shows the same picture.
using FolderIds = std::vector<FileIdentity>;

FolderIds FolderIdsOf(const AuditTheme& theme)
{
    FolderIds ids;
    for (size_t i = 0; i < theme.Rules.Folders.size(); ++i) {
        struct stat st;
        bool known = stat((theme.Folder + theme.Rules.Folders[i].Name).c_str(), &st) == 0;
        // a folder that cannot be looked at is only itself
        ids.push_back(known ? IdentityOfStatus(st) : FileIdentity{0, static_cast<ino_t>(i)});
    }
    return ids;
}

// The sizes 1 to SweepLargestSize (bit 0 unused) that a folder serves for some toolkit, by scale.
using ServedSizes = std::array<std::bitset<SweepLargestSize + 1>, SweepLargestScale>;

std::vector<ServedSizes> ServedSizesOf(const AuditTheme& theme)
{
    std::vector<ServedSizes> served(theme.Rules.Folders.size());
    for (size_t f = 0; f < served.size(); ++f)
        for (long long scale = 1; scale <= SweepLargestScale; ++scale)
            for (long long size = 1; size <= SweepLargestSize; ++size)
                served[f][static_cast<size_t>(scale - 1)][static_cast<size_t>(size)] =
                    ServesForAny(theme.Rules.Folders[f], size, scale);
    return served;
}

// What is known of a theme while its names are judged.
struct ThemeJudging {
    const AuditTheme* Theme = nullptr;
    FolderIds Ids;
    std::vector<ServedSizes> Served;
};

// The ranges of sizes within from to to where bits are set.
template <typename Bits>
std::vector<std::pair<long long, long long>> SetRanges(const Bits& bits, long long from, long long to)
{
    std::vector<std::pair<long long, long long>> ranges;
    for (long long size = from; size <= to; ++size) {
        if (!bits[static_cast<size_t>(size)])
            continue;
        if (!ranges.empty() && ranges.back().second + 1 == size)
            ranges.back().second = size;
        else
            ranges.emplace_back(size, size);
    }
    return ranges;
}

// One icon name of a theme, the files of the walk that bear it, and its sweep.
struct NameWork {
    int Theme;
    std::vector<Held>* Holding;   // in the holders, which stay in place
    std::vector<size_t> Files;   // into the walk's files
    size_t Sweep = 0;            // into the sweeps of distinct candidates
    std::vector<ClashInstance> Clashes;
};

bool SameFile(const ThemeJudging& judging, size_t folder, const std::string& fileName, const Held& held)
{
    return judging.Ids[held.Folder] == judging.Ids[folder] && *held.FileName == fileName;
}

// The span of a run, its sizes from to to, with the path each toolkit returns.
ReturnedSpan SpanOf(const SweepRun& run, long long from, long long to, const std::vector<Held>& held)
{
    ReturnedSpan span{from, to, run.Scale, run.Scale, {}};
    for (int t = 0; t < ToolkitCount; ++t)
        if (run.Winner[t] != NoCandidate)
            span.Returned[t] = *held[run.Winner[t]].FolderPath + *held[run.Winner[t]].FileName;
    return span;
}

// A file that no toolkit returns at any request: shadowed, with what they return where
// its folder serves the request (at every request when it serves none of them).
void JudgeFile(const ThemeJudging& judging, const NameWork& work, const std::vector<SweepRun>& runs,
               const IconEntry& file, size_t folder, CheckFindings& findings)
{
    const std::vector<Held>& held = *work.Holding;
    for (const SweepRun& run : runs)
        for (size_t winner : run.Winner)
            if (winner != NoCandidate && SameFile(judging, folder, file.FileName, held[winner]))
                return;
    auto answers = std::make_shared<ToolkitAnswers>();
    for (const SweepRun& run : runs)
        for (const auto& range : SetRanges(judging.Served[folder][static_cast<size_t>(run.Scale - 1)], run.FromSize,
                                           run.ToSize))
            answers->Spans.push_back(SpanOf(run, range.first, range.second, held));
    if (answers->Spans.empty())
        for (const SweepRun& run : runs)
            answers->Spans.push_back(SpanOf(run, run.FromSize, run.ToSize, held));
    answers->Spans = JoinedScales(std::move(answers->Spans));
    findings.emplace_back(file.FolderPath + file.FileName, FindingKind::Shadowed);
    findings.back().Answers = std::move(answers);
}

// The requests where the toolkits return other files, one of whose folders serves it; the
// instances name the work by its place among the names.
void FindClashes(const ThemeJudging& judging, NameWork& work, uint32_t place, const std::vector<SweepRun>& runs)
{
    const std::vector<Held>& held = *work.Holding;
    for (const SweepRun& run : runs) {
        std::vector<size_t> distinct;
        for (size_t winner : run.Winner)
            if (winner != NoCandidate &&
                std::none_of(distinct.begin(), distinct.end(), [&](size_t other) {
                    return SameFile(judging, held[other].Folder, *held[other].FileName, held[winner]);
                }))
                distinct.push_back(winner);
        if (distinct.size() < 2)
            continue;
        std::bitset<SweepLargestSize + 1> served;
        for (size_t winner : distinct)
            served |= judging.Served[held[winner].Folder][static_cast<size_t>(run.Scale - 1)];
        for (const auto& range : SetRanges(served, run.FromSize, run.ToSize)) {
            ClashInstance instance{place, static_cast<uint16_t>(range.first), static_cast<uint16_t>(range.second),
                                   static_cast<uint8_t>(run.Scale), {}};
            for (int t = 0; t < ToolkitCount; ++t)
                instance.Returned[t] = run.Winner[t] == NoCandidate || run.Winner[t] >= NoneReturned
                                           ? NoneReturned
                                           : static_cast<uint16_t>(run.Winner[t]);
            work.Clashes.push_back(instance);
        }
    }
}

// Of the window's rows only those among the files returned take a clash: every file counts
// as walked there.
ClashName ClashNameOf(const NameWork& work, std::string_view name, bool everyWalked)
{
    ClashName clash{work.Theme, name, {}};
    clash.Files.reserve(work.Holding->size());
    for (const Held& held : *work.Holding)
        clash.Files.push_back(
            ClashFile{held.FolderPath, held.FileName, static_cast<uint32_t>(held.Folder), everyWalked || held.Walked});
    return clash;
}

// The candidates that the toolkits choose among; names of the same candidates in a theme
// share one sweep.
std::vector<Candidate> CandidatesOf(const std::vector<Held>& held)
{
    std::vector<Candidate> candidates;
    for (const Held& h : held)
        candidates.push_back(Candidate{h.Folder, h.Format, h.Exists});
    return candidates;
}

std::string SweepKey(int theme, const std::vector<Held>& held)
{
    std::string key = std::to_string(theme);
    for (const Held& h : held)
        key += ' ' + std::to_string(h.Folder) + char('a' + static_cast<int>(h.Format)) + (h.Exists ? '+' : '-');
    return key;
}

// A clash of a row: the requests where the toolkits return other files, its own among them.
void AddRowClash(const ThemeJudging& judging, const NameWork& work, size_t folder, const IconEntry& file,
                 CheckFindings& findings)
{
    const std::vector<Held>& held = *work.Holding;
    auto answers = std::make_shared<ToolkitAnswers>();
    for (const ClashInstance& instance : work.Clashes) {
        bool own = false;
        ReturnedSpan span{instance.FromSize, instance.ToSize, instance.Scale, instance.Scale, {}};
        for (int t = 0; t < ToolkitCount; ++t) {
            if (instance.Returned[t] == NoneReturned)
                continue;
            const Held& returned = held[instance.Returned[t]];
            span.Returned[t] = *returned.FolderPath + *returned.FileName;
            own = own || SameFile(judging, folder, file.FileName, returned);
        }
        if (own)
            answers->Spans.push_back(std::move(span));
    }
    if (answers->Spans.empty())
        return;
    answers->Spans = JoinedScales(std::move(answers->Spans));
    findings.emplace_back(file.FolderPath + file.FileName, FindingKind::Clash);
    findings.back().Answers = std::move(answers);
}

// The names of the walk's files to judge, each once: a name with a symbolic picture is left
// out, and one that a single folder holds in a single file has nothing to lose to.
std::vector<NameWork> NamesToJudge(const IconEntries& files, const std::vector<const FolderPlace*>& places,
                                   Holders& holders)
{
    std::vector<NameWork> names;
    std::unordered_map<IconKey, size_t, IconKeyHash> index;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!places[i] || !SymbolicNameOf(files[i].FileName).empty())
            continue;
        IconKey key{places[i]->Theme, IconNameIn(files[i].FileName)};
        if (key.Name.empty())
            continue;
        auto found = holders.find(key);
        if (found == holders.end() || std::any_of(found->second.begin(), found->second.end(), [](const Held& held) {
                return held.Format == IconFormat::Symbolic;
            }))
            continue;
        auto known = index.emplace(key, names.size());
        if (known.second)
            names.push_back(NameWork{key.Theme, &found->second, {}, 0, {}});
        names[known.first->second].Files.push_back(i);
    }
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const NameWork& work) { return work.Holding->size() < 2 && work.Files.size() < 2; }),
                names.end());
    // Qt passes over a dangling link, which GTK returns
    std::vector<Held*> held;
    for (NameWork& work : names)
        for (Held& h : *work.Holding)
            held.push_back(&h);
    RunOnWorkers(held.size(), 0, [&](size_t i) { held[i]->Exists = FileExists(*held[i]); });
    return names;
}

// One sweep for each distinct set of candidates of a theme, on all cores.
std::vector<std::vector<SweepRun>> SweepNames(const ThemeLayout& layout, std::vector<NameWork>& names)
{
    std::unordered_map<std::string, size_t> index;
    std::vector<const NameWork*> first;
    for (NameWork& work : names) {
        auto known = index.emplace(SweepKey(work.Theme, *work.Holding), first.size());
        if (known.second)
            first.push_back(&work);
        work.Sweep = known.first->second;
    }
    std::vector<std::vector<SweepRun>> sweeps(first.size());
    RunOnWorkers(first.size(), 0, [&](size_t i) {
        const AuditTheme& theme = layout.Themes[static_cast<size_t>(first[i]->Theme)];
        sweeps[i] = SweepRequests(theme.Rules.Folders, theme.Order, CandidatesOf(*first[i]->Holding));
    });
    return sweeps;
}

} // namespace

void FindShadowedFiles(const ThemeLayout& layout, const IconEntries& files, bool walkHasEveryIconFile,
                       std::vector<CheckFindings>& perFile, FolderListings* folderListings, CheckFindings* clashes)
{
    FolderListings ownListings;
    std::vector<bool> hasFiles(layout.Themes.size(), false);
    Holders holders;
    std::vector<const FolderPlace*> places(files.size(), nullptr);
    // the walk gives the files of a folder one after another: each folder is looked at once
    std::unordered_set<std::string> walked;
    for (size_t i = 0; i < files.size(); ++i)
        if (i == 0 || files[i].FolderPath != files[i - 1].FolderPath)
            walked.insert(files[i].FolderPath);
    const FolderPlace* folderPlace = nullptr;
    bool holds = false;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i == 0 || files[i].FolderPath != files[i - 1].FolderPath) {
            folderPlace = PlaceOf(layout, files[i].FolderPath);
            if (Takes(folderPlace)) {
                const AuditTheme& theme = layout.Themes[static_cast<size_t>(folderPlace->Theme)];
                hasFiles[static_cast<size_t>(folderPlace->Theme)] = true;
                holds = WalkHolds(theme, *folderPlace->Listed, walkHasEveryIconFile, walked);
            }
        }
        if (!Takes(folderPlace))
            continue;
        places[i] = folderPlace;
        if (holds)
            Offer(folderPlace->Theme, ListedOrder(layout.Themes[static_cast<size_t>(folderPlace->Theme)],
                                                  *folderPlace->Listed),
                  files[i].FolderPath, files[i].FileName, true, holders);
    }
    NeededNames needed;
    for (size_t i = 0; i < files.size(); ++i)
        if (places[i])
            needed.insert(IconKey{places[i]->Theme, IconNameIn(files[i].FileName)});
    std::vector<Listing> listings;
    ListReturnableFolders(layout, hasFiles, walkHasEveryIconFile, walked, needed,
                          folderListings ? *folderListings : ownListings, listings, holders);
    SortHolders(holders);
    std::vector<NameWork> names = NamesToJudge(files, places, holders);
    std::vector<ThemeJudging> judging(layout.Themes.size());
    for (size_t t = 0; t < layout.Themes.size(); ++t)
        judging[t].Theme = &layout.Themes[t];
    RunOnWorkers(layout.Themes.size(), 0, [&](size_t t) {
        if (!hasFiles[t])
            return;
        judging[t].Ids = FolderIdsOf(layout.Themes[t]);
        judging[t].Served = ServedSizesOf(layout.Themes[t]);
    });
    std::vector<std::vector<SweepRun>> sweeps = SweepNames(layout, names);
    RunOnWorkers(names.size(), 0, [&](size_t n) {
        NameWork& work = names[n];
        const ThemeJudging& theme = judging[static_cast<size_t>(work.Theme)];
        const std::vector<SweepRun>& runs = sweeps[work.Sweep];
        for (size_t i : work.Files)
            JudgeFile(theme, work, runs, files[i], ListedOrder(*theme.Theme, *places[i]->Listed), perFile[i]);
        FindClashes(theme, work, static_cast<uint32_t>(n), runs);
    });
    // each name's clashes are moved into one list and let go, so that they are held once
    size_t count = 0, clashing = 0;
    for (const NameWork& work : names) {
        count += work.Clashes.size();
        clashing += !work.Clashes.empty();
    }
    std::vector<ClashInstance> instances;
    instances.reserve(count);
    std::vector<ClashName> clashNames;
    std::vector<size_t> workOf;
    clashNames.reserve(clashing);
    workOf.reserve(clashing);
    for (size_t n = 0; n < names.size(); ++n) {
        NameWork& work = names[n];
        if (work.Clashes.empty())
            continue;
        for (ClashInstance& instance : work.Clashes)
            instance.Name = static_cast<uint32_t>(clashNames.size());
        instances.insert(instances.end(), work.Clashes.begin(), work.Clashes.end());
        std::vector<ClashInstance>().swap(work.Clashes);
        clashNames.push_back(ClashNameOf(work, IconNameIn(files[work.Files.front()].FileName), !clashes));
        workOf.push_back(n);
    }
    if (clashes) {
        // the clashes' names refer to the files alone: what the judging held is let go
        // before their findings are made, which is where the search peaks
        Holders().swap(holders);
        std::vector<NameWork>().swap(names);
        std::vector<std::vector<SweepRun>>().swap(sweeps);
        std::vector<ThemeJudging>().swap(judging);
        NeededNames().swap(needed);
        std::unordered_set<std::string>().swap(walked);
    }
    DropEqualBytes(clashNames, instances);
    if (clashes) {
        AddClashCauses(layout, clashNames, instances, *clashes);
        return;
    }
    // the window names each row's own part of its clashes
    for (const ClashInstance& instance : instances)
        names[workOf[instance.Name]].Clashes.push_back(instance);
    RunOnWorkers(names.size(), 0, [&](size_t n) {
        const NameWork& work = names[n];
        if (work.Clashes.empty())
            return;
        const ThemeJudging& theme = judging[static_cast<size_t>(work.Theme)];
        for (size_t i : work.Files)
            AddRowClash(theme, work, ListedOrder(*theme.Theme, *places[i]->Listed), files[i], perFile[i]);
    });
}

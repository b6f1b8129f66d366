// Which folder of a theme each toolkit's icon lookup takes a name from, for a requested
// size and scale, as GTK 2, GTK 3, GTK 4, Qt 5 and Qt 6 choose.
#include "audit/core/toolkit_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <tuple>

namespace {

long long Distance(long long a, long long b)
{
    return a > b ? a - b : b - a;
}

// GTK 3 and GTK 4: how far a folder's sides lie from the requested ones. A Scalable folder
// compares the unscaled size with its largest scaled side, as both toolkits do.
long long GtkDifference(const ListedFolder& folder, long long size, long long scale)
{
    long long scaled = size * scale;
    switch (folder.Type) {
    case FolderType::Fixed:
        return Distance(scaled, folder.Size * folder.Scale);
    case FolderType::Scalable:
        if (scaled < folder.MinSize * folder.Scale)
            return folder.MinSize * folder.Scale - scaled;
        if (size > folder.MaxSize * folder.Scale)
            return scaled - folder.MaxSize * folder.Scale;
        return 0;
    case FolderType::Threshold:
        break;
    }
    long long low = (folder.Size - folder.Threshold) * folder.Scale;
    long long high = (folder.Size + folder.Threshold) * folder.Scale;
    return scaled < low ? low - scaled : scaled > high ? scaled - high : 0;
}

std::vector<size_t> AllOf(const std::vector<Candidate>& candidates)
{
    std::vector<size_t> all(candidates.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

struct Met {
    const ListedFolder* Folder;
    long long Difference;
};

// Whether GTK 3 and GTK 4 take a over the best so far, b. A folder of a larger size is
// taken over a smaller one whenever a is not exact, even over an exact b.
bool GtkPrefers(const Met& a, const Met& b, long long size, long long scale)
{
    if (a.Difference == 0) {
        if (b.Difference != 0)
            return true;
    } else {
        bool aLarger = a.Folder->Size >= size, bLarger = b.Folder->Size >= size;
        if (aLarger != bLarger)
            return aLarger;
        if (a.Difference != b.Difference)
            return a.Difference < b.Difference;
    }
    bool aScale = a.Folder->Scale == scale, bScale = b.Folder->Scale == scale;
    if (aScale != bScale)
        return aScale;
    bool aScalable = a.Folder->Type == FolderType::Scalable, bScalable = b.Folder->Type == FolderType::Scalable;
    if (aScalable != bScalable)
        return !aScalable;
    return Distance(size * scale, a.Folder->Size * a.Folder->Scale) <=
           Distance(size * scale, b.Folder->Size * b.Folder->Scale);
}

size_t GtkReturned(const std::vector<ListedFolder>& folders, const std::vector<Candidate>& candidates,
                   const std::vector<size_t>& met, long long size, long long scale)
{
    if (met.empty())
        return NoCandidate;
    size_t best = met.front();
    Met bestMet{&folders[candidates[best].Folder], GtkDifference(folders[candidates[best].Folder], size, scale)};
    for (size_t i = 1; i < met.size(); ++i) {
        const ListedFolder& folder = folders[candidates[met[i]].Folder];
        Met next{&folder, GtkDifference(folder, size, scale)};
        if (GtkPrefers(next, bestMet, size, scale)) {
            best = met[i];
            bestMet = next;
        }
    }
    return best;
}

// GTK 4 meets the groups of equal keys in the order of their first folder, and within a
// group the first folder that holds the name.
std::vector<size_t> Gtk4Met(const LookupOrder& order, const std::vector<Candidate>& candidates)
{
    auto group = [&](size_t i) { return order.Gtk4Group[candidates[i].Folder]; };
    std::vector<size_t> met = AllOf(candidates);
    std::stable_sort(met.begin(), met.end(), [&](size_t a, size_t b) { return group(a) < group(b); });
    met.erase(std::unique(met.begin(), met.end(), [&](size_t a, size_t b) { return group(a) == group(b); }),
              met.end());
    return met;
}

// GTK 2 knows no scale. The first Scalable folder that serves the size is taken when no
// other served it before; among the others that serve it, the nearest Size, the first of
// equals; else the nearest folder, a larger one before any smaller.
size_t Gtk2Returned(const std::vector<ListedFolder>& folders, const LookupOrder& order,
                    const std::vector<Candidate>& candidates, long long size)
{
    size_t best = NoCandidate;
    long long bestDifference = 0;
    bool served = false, hasLarger = false;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!order.Gtk2Reads[candidates[i].Folder])
            continue;
        const ListedFolder& folder = folders[candidates[i].Folder];
        long long low = folder.Size, high = folder.Size;
        if (folder.Type == FolderType::Scalable) {
            low = folder.MinSize;
            high = folder.MaxSize;
        } else if (folder.Type == FolderType::Threshold) {
            low = folder.Size - folder.Threshold;
            high = folder.Size + folder.Threshold;
        }
        bool larger = size < low;
        long long difference = larger ? low - size : size > high ? size - high : 0;
        if (difference == 0 && folder.Type == FolderType::Scalable) {
            if (!served)
                return i;
        } else if (difference == 0) {
            difference = Distance(size, folder.Size);
            if (!served || difference < bestDifference) {
                best = i;
                bestDifference = difference;
                served = true;
            }
            if (difference == 0)
                return i;
        } else if (!served && (best == NoCandidate || (hasLarger ? difference < bestDifference && larger
                                                                  : difference < bestDifference || larger))) {
            best = i;
            bestDifference = difference;
            hasLarger = hasLarger || larger;
        }
    }
    return best;
}

// Qt: the first folder in its order that serves the size at the requested scale, else
// the nearest by its own distance, which for a Threshold folder outside its threshold
// runs to MinSize or MaxSize.
bool QtServes(const ListedFolder& folder, long long size, long long scale)
{
    if (folder.Scale != scale)
        return false;
    if (folder.Type == FolderType::Fixed)
        return folder.Size == size;
    if (folder.Type == FolderType::Scalable)
        return size >= folder.MinSize && size <= folder.MaxSize;
    return size >= folder.Size - folder.Threshold && size <= folder.Size + folder.Threshold;
}

long long QtDistance(const ListedFolder& folder, long long size, long long scale)
{
    long long scaled = size * scale, k = folder.Scale;
    if (folder.Type == FolderType::Fixed)
        return Distance(folder.Size * k, scaled);
    long long low = folder.Type == FolderType::Scalable ? folder.MinSize : folder.Size - folder.Threshold;
    long long high = folder.Type == FolderType::Scalable ? folder.MaxSize : folder.Size + folder.Threshold;
    if (scaled < low * k)
        return folder.MinSize * k - scaled;
    if (scaled > high * k)
        return scaled - folder.MaxSize * k;
    return 0;
}

// Qt meets the folders that hold a PNG file of the name last name first, then those that
// hold only an SVG file first name first; it takes no XPM file and no dangling link.
std::vector<size_t> QtMet(const LookupOrder& order, const std::vector<Candidate>& candidates)
{
    std::vector<size_t> met;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].Format != IconFormat::Xpm && candidates[i].Exists)
            met.push_back(i);
    std::stable_sort(met.begin(), met.end(), [&](size_t a, size_t b) {
        const Candidate &x = candidates[a], &y = candidates[b];
        if (x.Format != y.Format)
            return x.Format == IconFormat::Png;
        bool byRank = order.QtRank[x.Folder] < order.QtRank[y.Folder];
        return x.Format == IconFormat::Png ? byRank : !byRank;
    });
    return met;
}

size_t QtReturned(const std::vector<ListedFolder>& folders, const LookupOrder& order,
                  const std::vector<Candidate>& candidates, long long size, long long scale)
{
    std::vector<size_t> met = QtMet(order, candidates);
    auto folder = [&](size_t i) -> const ListedFolder& { return folders[candidates[i].Folder]; };
    for (size_t i : met)
        if (QtServes(folder(i), size, scale))
            return i;
    size_t best = NoCandidate;
    for (size_t i : met)
        if (best == NoCandidate || QtDistance(folder(i), size, scale) < QtDistance(folder(best), size, scale))
            best = i;
    return best;
}

} // namespace

const char* ToolkitName(Toolkit toolkit)
{
    switch (toolkit) {
    case Toolkit::Gtk2: return "GTK 2";
    case Toolkit::Gtk3: return "GTK 3";
    case Toolkit::Gtk4: return "GTK 4";
    case Toolkit::Qt5: return "Qt 5";
    case Toolkit::Qt6: return "Qt 6";
    }
    return "";
}

LookupOrder LookupOrderOf(const ThemeIndex& index, const std::vector<ListedFolder>& folders)
{
    LookupOrder order;
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < folders.size(); ++i)
        byName.emplace(folders[i].Name, i);
    order.Gtk2Reads.assign(folders.size(), false);
    order.Gtk3Rank.assign(folders.size(), 0);
    size_t place = 0;
    for (const char* key : {"Directories", "ScaledDirectories"}) {
        const std::string* value = FindIndexKey(index, "Icon Theme", key);
        std::vector<std::string> names;
        if (value)
            ReadIndexList(*value, names);
        for (const std::string& name : names) {
            auto found = byName.find(name);
            if (found == byName.end())
                continue;
            order.Gtk2Reads[found->second] = order.Gtk2Reads[found->second] || key[0] == 'D';
            order.Gtk3Rank[found->second] = place++;
        }
    }
    // Qt keeps the keys "NAME/Size" sorted and meets the last first
    std::vector<size_t> byKey(folders.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(),
              [&](size_t a, size_t b) { return folders[a].Name + "/Size" > folders[b].Name + "/Size"; });
    order.QtRank.resize(folders.size());
    for (size_t i = 0; i < byKey.size(); ++i)
        order.QtRank[byKey[i]] = i;
    auto keys = [](const ListedFolder& f) {
        return std::make_tuple(static_cast<int>(f.Type), f.Size, f.MinSize, f.MaxSize, f.Threshold, f.Scale);
    };
    order.Gtk4Group.resize(folders.size());
    for (size_t i = 0; i < folders.size(); ++i) {
        order.Gtk4Group[i] = i;
        for (size_t j = 0; j < i; ++j)
            if (folders[j].Usable && keys(folders[j]) == keys(folders[i])) {
                order.Gtk4Group[i] = j;
                break;
            }
    }
    return order;
}

size_t ReturnedCandidate(Toolkit toolkit, const std::vector<ListedFolder>& folders, const LookupOrder& order,
                         const std::vector<Candidate>& candidates, long long size, long long scale)
{
    switch (toolkit) {
    case Toolkit::Gtk2:
        return Gtk2Returned(folders, order, candidates, size);
    case Toolkit::Gtk3: {
        std::vector<size_t> met = AllOf(candidates);
        std::stable_sort(met.begin(), met.end(), [&](size_t a, size_t b) {
            return order.Gtk3Rank[candidates[a].Folder] < order.Gtk3Rank[candidates[b].Folder];
        });
        return GtkReturned(folders, candidates, met, size, scale);
    }
    case Toolkit::Gtk4:
        return GtkReturned(folders, candidates, Gtk4Met(order, candidates), size, scale);
    case Toolkit::Qt5:
    case Toolkit::Qt6:
        break;
    }
    return QtReturned(folders, order, candidates, size, scale);
}

// GTK 2 compares the size alone with the folder's sides.
bool Gtk2Serves(const ListedFolder& folder, long long size)
{
    if (folder.Type == FolderType::Fixed)
        return size == folder.Size;
    if (folder.Type == FolderType::Scalable)
        return size >= folder.MinSize && size <= folder.MaxSize;
    return size >= folder.Size - folder.Threshold && size <= folder.Size + folder.Threshold;
}

bool ServesForAny(const ListedFolder& folder, long long size, long long scale)
{
    return GtkDifference(folder, size, scale) == 0 || QtServes(folder, size, scale) ||
           (scale == 1 && Gtk2Serves(folder, size)) || QtDistance(folder, size, scale) == 0;
}

// Which size folders the sizes window shows, and in which order: the theme's own sizes
// first, smallest first.
#include "list/core/size_column_order.h"

#include "audit/core/index_theme.h"
#include "audit/core/size_folder_rule.h"
#include "scan/core/size_index.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_map>

namespace {

// A Scalable folder's side: after every fixed one.
constexpr long long ScalableSide = LLONG_MAX / 2;
// A folder that names no side: after every one that does.
constexpr long long NoSide = LLONG_MAX;

struct Ranked {
    int Rank;          // 0: listed by the theme, 1: its name names a size, 2: neither
    long long Side;
    size_t Given;      // its place in sizeFolders
};

long long Number(const std::string* value)
{
    if (!value)
        return 0;
    char* end = nullptr;
    long long number = strtoll(value->c_str(), &end, 10);
    return end != value->c_str() && number > 0 && number < (1LL << 31) ? number : 0;
}

// The side of each folder the base folder's index.theme lists: the least of its groups'.
std::unordered_map<std::string, long long> ListedSides(const std::string& baseFolder)
{
    std::unordered_map<std::string, long long> sides;
    std::string text;
    if (!ReadIndexFile(baseFolder + "index.theme", text))
        return sides;
    ThemeIndex index = ReadThemeIndex(std::move(text));
    for (const char* key : {"Directories", "ScaledDirectories"}) {
        std::vector<std::string> entries;
        const std::string* value = FindIndexKey(index, "Icon Theme", key);
        if (!value || !ReadIndexList(*value, entries))
            continue;
        for (const std::string& entry : entries) {
            std::string folder = entry.substr(0, entry.find('/'));
            const std::string* type = FindIndexKey(index, entry, "Type");
            long long scale = std::max(1LL, Number(FindIndexKey(index, entry, "Scale")));
            long long size = Number(FindIndexKey(index, entry, "Size"));
            long long side = type && *type == "Scalable" ? ScalableSide : size > 0 ? size * scale : NoSide;
            auto known = sides.find(folder);
            if (known == sides.end())
                sides.emplace(folder, side);
            else
                known->second = std::min(known->second, side);
        }
    }
    return sides;
}

Ranked RankOf(const std::string& name, size_t given, const std::unordered_map<std::string, long long>& listed)
{
    long long named = SideNamedBy(name);
    auto found = listed.find(name);
    if (found != listed.end())
        return Ranked{0, named > 0 && found->second != ScalableSide ? named : found->second, given};
    return named > 0 ? Ranked{1, named, given} : Ranked{2, NoSide, given};
}

} // namespace

std::vector<std::string> OrderSizeColumns(const std::string& baseFolder, const std::vector<std::string>& sizeFolders)
{
    std::unordered_map<std::string, long long> listed = ListedSides(baseFolder);
    std::vector<Ranked> ranked;
    ranked.reserve(sizeFolders.size());
    for (size_t i = 0; i < sizeFolders.size(); ++i)
        ranked.push_back(RankOf(sizeFolders[i], i, listed));
    auto byChoice = [](const Ranked& a, const Ranked& b) {
        return a.Rank != b.Rank ? a.Rank < b.Rank : a.Side != b.Side ? a.Side < b.Side : a.Given < b.Given;
    };
    std::stable_sort(ranked.begin(), ranked.end(), byChoice);
    std::vector<std::string> ordered;
    ordered.reserve(sizeFolders.size());
    for (const Ranked& folder : ranked)
        ordered.push_back(sizeFolders[folder.Given]);
    return ordered;
}

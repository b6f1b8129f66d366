// What a theme holds at each size folder of each context, and the names it lacks at some of
// them, with what each toolkit shows there instead.
#include "audit/core/coverage_table.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

bool IsScalable(const ListedFolder& folder)
{
    return folder.Type == FolderType::Scalable;
}

// The contexts and their columns, from the usable listed folders.
void AddColumns(const ThemeNames& names, ThemeCoverage& coverage, std::vector<size_t>& contextOf,
                std::vector<size_t>& columnOf)
{
    std::map<std::string, size_t> contexts;
    contextOf.assign(names.Rules.Folders.size(), SIZE_MAX);
    columnOf.assign(names.Rules.Folders.size(), SIZE_MAX);
    for (size_t i = 0; i < names.Rules.Folders.size(); ++i) {
        const ListedFolder& folder = names.Rules.Folders[i];
        if (!folder.Usable)
            continue;
        auto context = contexts.emplace(names.Contexts[i], coverage.Contexts.size());
        if (context.second)
            coverage.Contexts.push_back(ContextCoverage{names.Contexts[i], {}, {}});
        std::vector<CoverageColumn>& columns = coverage.Contexts[context.first->second].Columns;
        std::string label = SizeLabel(folder);
        auto column = std::find_if(columns.begin(), columns.end(),
                                   [&](const CoverageColumn& c) { return c.Label == label; });
        if (column == columns.end())
            column = columns.insert(columns.end(), CoverageColumn{label, folder, {}, 0});
        column->Folders.push_back(i);
        contextOf[i] = context.first->second;
        columnOf[i] = static_cast<size_t>(column - columns.begin());
    }
}

} // namespace

namespace {

// Each toolkit's returned holder (an index in holders, NoCandidate for none).
std::array<size_t, ToolkitCount> ReturnedHolders(const ThemeNames& names, const std::vector<NameHolder>& holders,
                                                 long long size, long long scale)
{
    std::vector<Candidate> candidates;
    for (const NameHolder& holder : holders)
        candidates.push_back(Candidate{holder.Folder, holder.Format, true});
    std::array<size_t, ToolkitCount> returned;
    returned.fill(NoCandidate);
    for (int t = 0; t < ToolkitCount; ++t) {
        Toolkit toolkit = static_cast<Toolkit>(t);
        returned[t] = toolkit == Toolkit::Qt6 ? returned[static_cast<int>(Toolkit::Qt5)]
                                              : ReturnedCandidate(toolkit, names.Rules.Folders, names.Order,
                                                                  candidates, size, scale);
    }
    return returned;
}

std::vector<ShownInstead> ShownOf(const ThemeNames& names, const std::vector<NameHolder>& holders,
                                  const std::array<size_t, ToolkitCount>& returned)
{
    std::vector<ShownInstead> shown;
    for (int t = 0; t < ToolkitCount; ++t) {
        if (returned[t] == NoCandidate)
            continue;
        Toolkit toolkit = static_cast<Toolkit>(t);
        auto group = std::find_if(shown.begin(), shown.end(), [&](const ShownInstead& s) {
            return returned[static_cast<int>(s.Toolkits.front())] == returned[t];
        });
        if (group != shown.end()) {
            group->Toolkits.push_back(toolkit);
            continue;
        }
        const NameHolder& holder = holders[returned[t]];
        const ListedFolder& folder = names.Rules.Folders[holder.Folder];
        shown.push_back(
            ShownInstead{{toolkit}, names.Folder + folder.Name + "/" + std::string(holder.FileName), SizeLabel(folder)});
    }
    return shown;
}

template <typename T>
void AppendBytes(std::string& key, T value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The toolkits' answers for holders at size × scale, from the cache where the same folders
// and formats were asked at that size before.
const std::array<size_t, ToolkitCount>& CachedReturned(const ThemeNames& names, const std::vector<NameHolder>& holders,
                                                       long long size, long long scale, ShownCache& cache)
{
    std::string& key = cache.Key;
    key.clear();
    AppendBytes(key, size);
    AppendBytes(key, scale);
    for (const NameHolder& holder : holders) {
        AppendBytes(key, holder.Folder);
        AppendBytes(key, static_cast<int>(holder.Format));
    }
    auto found = cache.Returned.find(key);
    if (found == cache.Returned.end())
        found = cache.Returned.emplace(key, ReturnedHolders(names, holders, size, scale)).first;
    return found->second;
}

} // namespace

std::vector<ShownInstead> ShownAt(const ThemeNames& names, const std::vector<NameHolder>& holders, long long size,
                                  long long scale)
{
    return ShownOf(names, holders, ReturnedHolders(names, holders, size, scale));
}

CoverageFrame CoverageFrameOf(const ThemeNames& names)
{
    CoverageFrame frame;
    frame.Empty.Folder = names.Folder;
    for (const ListedFolder& folder : names.Rules.Folders)
        frame.Empty.FolderNames.push_back(folder.Name);
    AddColumns(names, frame.Empty, frame.ContextOf, frame.ColumnOf);
    return frame;
}

void AddCoveredName(const ThemeNames& names, const CoverageFrame& frame, std::string_view name,
                    const std::vector<NameHolder>& holders, ShownCache& cache, ThemeCoverage& coverage)
{
    // GTK's own NAME.symbolic.png pictures stand for the name in GTK 3 and GTK 4 only
    if (std::any_of(holders.begin(), holders.end(),
                    [](const NameHolder& holder) { return holder.Format == IconFormat::Symbolic; }))
        return;
    // the columns of each context that hold the name, by context
    std::vector<std::pair<size_t, std::vector<bool>>> held;
    for (const NameHolder& holder : holders) {
        size_t context = frame.ContextOf[holder.Folder];
        if (context == SIZE_MAX)
            continue;
        auto columns = std::find_if(held.begin(), held.end(), [&](const auto& c) { return c.first == context; });
        if (columns == held.end())
            columns = held.insert(held.end(), {context, std::vector<bool>(coverage.Contexts[context].Columns.size())});
        columns->second[frame.ColumnOf[holder.Folder]] = true;
    }
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& columns : held) {
        ContextCoverage& context = coverage.Contexts[columns.first];
        PartialName partial{std::string(name), {}};
        bool scalable = false;
        for (size_t c = 0; c < context.Columns.size(); ++c) {
            const ListedFolder& first = context.Columns[c].First;
            context.Columns[c].NameCount += columns.second[c];
            scalable = scalable || (columns.second[c] && IsScalable(first));
            if (!columns.second[c] && !IsScalable(first))
                partial.Missing.push_back(MissingPlace{c, {}});
        }
        // held at no fixed size at all (only in a Scalable folder) is not partial either
        if (scalable || partial.Missing.empty())
            continue;
        for (MissingPlace& place : partial.Missing) {
            const ListedFolder& first = context.Columns[place.Column].First;
            place.Shown = ShownOf(names, holders, CachedReturned(names, holders, first.Size, first.Scale, cache));
        }
        context.Partial.push_back(std::move(partial));
    }
}

void JoinCoverage(ThemeCoverage& coverage, ThemeCoverage&& part)
{
    for (size_t c = 0; c < coverage.Contexts.size(); ++c) {
        ContextCoverage &into = coverage.Contexts[c], &from = part.Contexts[c];
        for (size_t column = 0; column < into.Columns.size(); ++column)
            into.Columns[column].NameCount += from.Columns[column].NameCount;
        into.Partial.insert(into.Partial.end(), std::make_move_iterator(from.Partial.begin()),
                            std::make_move_iterator(from.Partial.end()));
    }
}

ThemeCoverage CoverageOf(const ThemeNames& names)
{
    CoverageFrame frame = CoverageFrameOf(names);
    ThemeCoverage coverage = frame.Empty;
    std::vector<const std::pair<const std::string_view, std::vector<NameHolder>>*> sorted;
    for (const auto& entry : names.Holders)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    ShownCache cache;
    for (const auto* entry : sorted)
        AddCoveredName(names, frame, entry->first, entry->second, cache, coverage);
    return coverage;
}

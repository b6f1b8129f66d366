// What each toolkit returns for one icon name at every requested size and scale: the
// answer changes only near the folders' Size, MinSize, MaxSize and Threshold bounds, so
// those points are asked and the ranges between them are halved until each has one answer.
#include "audit/core/size_sweep.h"

#include <algorithm>
#include <array>
#include <map>

namespace {

using Answer = std::array<size_t, ToolkitCount>;

Answer AnswerAt(const std::vector<ListedFolder>& folders, const LookupOrder& order,
                const std::vector<Candidate>& candidates, long long size, long long scale)
{
    Answer answer;
    for (int t = 0; t < ToolkitCount; ++t) {
        Toolkit toolkit = static_cast<Toolkit>(t);
        if (toolkit == Toolkit::Gtk2 && scale != 1)
            answer[t] = NoCandidate;
        else if (toolkit == Toolkit::Qt6)
            answer[t] = answer[static_cast<int>(Toolkit::Qt5)];   // Qt 6 looks up as Qt 5 does
        else
            answer[t] = ReturnedCandidate(toolkit, folders, order, candidates, size, scale);
    }
    return answer;
}

// The sizes at scale where a comparison of the rules turns: each bound of a folder, unscaled
// and scaled, on either side.
std::vector<long long> BoundPoints(const std::vector<ListedFolder>& folders, const std::vector<Candidate>& candidates,
                                   long long scale)
{
    std::vector<long long> points{1, SweepLargestSize};
    auto add = [&](long long size) {
        for (long long near = size - 1; near <= size + 1; ++near)
            if (near >= 1 && near <= SweepLargestSize)
                points.push_back(near);
    };
    for (const Candidate& candidate : candidates) {
        const ListedFolder& folder = folders[candidate.Folder];
        for (long long bound : {folder.Size, folder.MinSize, folder.MaxSize, folder.Size - folder.Threshold,
                                folder.Size + folder.Threshold}) {
            add(bound);
            add(bound / scale);
            add(bound * folder.Scale / scale);
        }
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

struct Asked {
    long long Size;
    Answer Given;
};

// Between two asked sizes of other answers, the middle is asked, until neighbours differ;
// between bounds every rule's distances run straight, so no answer comes back once left.
void Halve(const std::vector<ListedFolder>& folders, const LookupOrder& order,
           const std::vector<Candidate>& candidates, long long scale, Asked low, Asked high, std::vector<Asked>& asked)
{
    if (high.Size - low.Size < 2 || low.Given == high.Given)
        return;
    long long middle = low.Size + (high.Size - low.Size) / 2;
    Asked at{middle, AnswerAt(folders, order, candidates, middle, scale)};
    asked.push_back(at);
    Halve(folders, order, candidates, scale, low, at, asked);
    Halve(folders, order, candidates, scale, at, high, asked);
}

void AddRun(std::vector<SweepRun>& runs, long long scale, long long from, long long to, const Answer& answer)
{
    if (!runs.empty() && runs.back().Scale == scale &&
        std::equal(answer.begin(), answer.end(), runs.back().Winner)) {
        runs.back().ToSize = to;
        return;
    }
    SweepRun run{scale, from, to, {}};
    std::copy(answer.begin(), answer.end(), run.Winner);
    runs.push_back(run);
}

// Each asked size answers up to the next one: for a size between, its neighbours agree.
void AddRunsOf(std::vector<Asked>& asked, long long scale, std::vector<SweepRun>& runs)
{
    std::sort(asked.begin(), asked.end(), [](const Asked& a, const Asked& b) { return a.Size < b.Size; });
    for (size_t i = 0; i < asked.size(); ++i) {
        long long to = i + 1 < asked.size() ? asked[i + 1].Size - 1 : SweepLargestSize;
        AddRun(runs, scale, asked[i].Size, to, asked[i].Given);
    }
}

} // namespace

std::vector<SweepRun> SweepRequests(const std::vector<ListedFolder>& folders, const LookupOrder& order,
                                    const std::vector<Candidate>& candidates)
{
    std::vector<SweepRun> runs;
    for (long long scale = 1; scale <= SweepLargestScale; ++scale) {
        std::vector<Asked> asked;
        for (long long size : BoundPoints(folders, candidates, scale))
            asked.push_back(Asked{size, AnswerAt(folders, order, candidates, size, scale)});
        size_t bounds = asked.size();
        for (size_t i = 0; i + 1 < bounds; ++i)
            Halve(folders, order, candidates, scale, asked[i], asked[i + 1], asked);
        AddRunsOf(asked, scale, runs);
    }
    return runs;
}

std::vector<SweepRun> AskEveryRequest(const std::vector<ListedFolder>& folders, const LookupOrder& order,
                                      const std::vector<Candidate>& candidates)
{
    std::vector<SweepRun> runs;
    for (long long scale = 1; scale <= SweepLargestScale; ++scale)
        for (long long size = 1; size <= SweepLargestSize; ++size)
            AddRun(runs, scale, size, size, AnswerAt(folders, order, candidates, size, scale));
    return runs;
}

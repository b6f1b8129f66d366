// What each toolkit returns for one icon name at every requested size and scale: the
// answer changes only near the folders' Size, MinSize, MaxSize and Threshold bounds, so
// those points are asked and the ranges between them are halved until each has one answer.
#pragma once
#include "audit/core/toolkit_lookup.h"

#include <vector>

constexpr long long SweepLargestSize = 512;
constexpr long long SweepLargestScale = 3;

// The requests of sizes FromSize to ToSize at Scale, which every toolkit answers alike:
// Winner[t] indexes the candidates, NoCandidate where toolkit t takes none (GTK 2 above
// scale 1, since its programs ask for a size in pixels and never for a scale).
struct SweepRun {
    long long Scale;
    long long FromSize;
    long long ToSize;
    size_t Winner[ToolkitCount];
};

// Every size 1 to SweepLargestSize at every scale 1 to SweepLargestScale, as runs in the
// order of scale and size; adjacent runs differ.
std::vector<SweepRun> SweepRequests(const std::vector<ListedFolder>& folders, const LookupOrder& order,
                                    const std::vector<Candidate>& candidates);
// The same, each request asked on its own: what the sweep must equal.
std::vector<SweepRun> AskEveryRequest(const std::vector<ListedFolder>& folders, const LookupOrder& order,
                                      const std::vector<Candidate>& candidates);

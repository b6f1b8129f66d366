// What a CI job tunes in the audit's report: the kinds left out, and the summary line.
#pragma once
#include "audit/core/check_findings.h"

#include <string>
#include <vector>

struct KindSet {
    bool Has[FindingKindCount] = {};
};

// Reads values of --ignore, each KIND[,KIND...]; false with unknown set to the first
// name that is no kind.
bool ReadIgnoredKinds(const std::vector<std::string>& values, KindSet& kinds, std::string& unknown);
// "dangling-link, link-loop, ...", every kind in the order of FindingKind.
std::string KindNames();
// Takes the findings of the ignored kinds out; returns how many.
size_t DropIgnored(CheckFindings& findings, const KindSet& ignored);
// "1234 PNG files, 5 problems: 3 duplicate, 2 size-mismatch; 672 ignored, 7 in the baseline"
// (kinds by name; the last two only when there are any), with "..., 12 SVG files, ..." after
// the PNG files when there are any.
std::string SummaryText(size_t pngCount, size_t svgCount, const CheckFindings& findings, size_t ignoredCount,
                        size_t baselineCount = 0);

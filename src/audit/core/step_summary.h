// The Markdown summary of a report that a GitHub Actions step shows on its page: the counts
// by kind and by theme, and the first findings of each kind, within GitHub's size cap.
#pragma once
#include "audit/core/check_findings.h"

#include <cstddef>
#include <string>
#include <vector>

// GitHub refuses a step summary file of more than 1 MiB.
constexpr size_t StepSummaryCap = 1u << 20;

// The summary of findings from the folders given, at most room bytes long ("" when not
// even the counts fit).
std::string StepSummaryText(const CheckFindings& findings, const std::vector<std::string>& folders, size_t room);
// Appends the summary to the file at path, so that the file stays under StepSummaryCap;
// false when it cannot be written.
bool AppendStepSummary(const std::string& path, const CheckFindings& findings, const std::vector<std::string>& folders);

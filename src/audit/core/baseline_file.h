// A baseline: the findings of an earlier text report, left out of the next one, so that a
// CI job fails on new findings only.
#pragma once
#include "audit/core/check_findings.h"

#include <string>
#include <unordered_set>

// The lines of the report, each KIND<TAB>PATH<TAB>DETAIL as the audit writes them.
using BaselineLines = std::unordered_set<std::string>;

// Reads the lines of the file at path; a line may end in CR LF, as a checkout may leave it.
// False, with errno set, when the file cannot be read.
bool ReadBaselineFile(const std::string& path, BaselineLines& lines);
// Takes out the findings whose line the baseline holds, and each clash whose kind, path and
// folders a clash line of the baseline names (whatever its sizes and icons); returns how many.
size_t DropBaselined(CheckFindings& findings, const BaselineLines& lines);

// A baseline: the findings of an earlier text report, left out of the next one, so that a
// CI job fails on new findings only.
#pragma once
#include "audit/core/check_findings.h"

#include <cstddef>
#include <string>
#include <unordered_set>

// The lines of the report, each KIND<TAB>PATH<TAB>DETAIL as the audit writes them.
using BaselineLines = std::unordered_set<std::string>;

// The most a baseline may hold: a text report of some 100,000 findings.
constexpr size_t BaselineByteLimit = size_t(16) << 20;

// Reads the lines of the file at path; a line may end in CR LF, as a checkout may leave it.
// Only a regular file (a link to one followed) of at most BaselineByteLimit bytes of text is
// read, and never waited on. The reason, one line, when it cannot be a baseline ("a fifo,
// not a regular file", "a JSON report, not a text one"); empty when its lines were read.
std::string ReadBaselineFile(const std::string& path, BaselineLines& lines);
// Takes out the findings whose line the baseline holds, and each clash whose kind, path and
// folders a clash line of the baseline names (whatever its sizes and icons); returns how many.
size_t DropBaselined(CheckFindings& findings, const BaselineLines& lines);

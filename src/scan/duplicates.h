// The duplicate search of the audit: equal size first, then equal hash, then equal bytes.
#pragma once
#include "scan/file_check.h"

#include <string>
#include <vector>

// paths[i] is the file that checks[i] describes, and paths are in ascending byte order.
// Appends a duplicate finding for every compared file whose bytes equal those of an
// earlier one; the earliest file of equal bytes is named. Hard links to the earliest file
// are one file with it, not copies. Groups of equal size and hash are compared on
// threadCount threads (0: all cores).
void FindDuplicates(const std::vector<std::string>& paths, const std::vector<FileCheck>& checks,
                    unsigned threadCount, CheckFindings& findings);

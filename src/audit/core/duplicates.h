// The duplicate search of the audit: equal size first, then equal hash, then equal bytes.
#pragma once
#include "audit/core/file_check.h"

#include <string>
#include <vector>

// paths[i] is the file that checks[i] describes, in any order. Adds a duplicate finding
// to the check of every compared file whose bytes equal those of a file earlier in path
// order (bytewise), naming the earliest file of equal bytes. Hard links to that file are
// one file with it, not copies. Groups of equal size and hash are compared on
// threadCount threads (0: all cores).
void FindDuplicates(const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
                    unsigned threadCount);

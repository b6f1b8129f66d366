// The duplicate search of the audit: equal size first, then equal hash, then equal bytes.
#pragma once
#include "audit/core/audit_root.h"
#include "audit/core/file_check.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// What one search did, for tests: BeforeComparing runs once the files are hashed, before
// any is read again; Compares counts the members compared with an original, Rounds the
// rounds of comparison.
struct DuplicateProbe {
    std::function<void()> BeforeComparing;
    size_t Compares = 0;
    size_t Rounds = 0;
};

// entries[i], walked from root, is the file that checks[i] describes, in any order. Adds
// a duplicate finding to the check of every compared file whose bytes equal those of a
// file earlier in path order (bytewise), naming the earliest file of equal bytes. Hard
// links to that file are one file with it, not copies. Only files of a size that another
// shares are read, each once whole for its hash; bytes are compared only within a group
// of equal hash, so the work grows with the bytes read. A file that cannot be read again
// as it was hashed (gone, changed, unreadable) is no duplicate of any, and the rest of its
// group is compared without it. On threadCount threads (0: all cores).
void FindDuplicates(const IconEntries& entries, const AuditRoot& root, std::vector<FileCheck>& checks,
                    unsigned threadCount, DuplicateProbe* probe = nullptr);
// The run's keyed hash of an open file's bytes from its start; false when they cannot be
// read or are not exactly size bytes.
bool HashOpenFile(int fd, off_t size, uint64_t& hash);

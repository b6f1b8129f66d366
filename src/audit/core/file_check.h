// The audit of one listed file: its links, its kind, its picture; all but duplicates.
#pragma once
#include "audit/core/audit_root.h"
#include "audit/core/check_findings.h"
#include "scan/core/walker.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

// A drawing that takes this much processor time to load and draw at its folder's size is
// slow-to-draw. Of the installed themes' drawings (every one drawn at its folder's size;
// bench/check_bench lists the slowest of its baseline), the slowest takes 0.09 s on a quiet
// machine and 0.24 s on a busy one (MATE's scalable/animations/do.svg, at 512 × 480), the
// next ones 0.05-0.1 s: four to eleven times the slowest stays clear of every honest drawing.
constexpr double SlowDrawSeconds = 1.0;

// Regular files of at most this size take part in the duplicate search; a larger file
// is no icon, and comparing two of them could take unbounded work.
constexpr off_t DuplicateSizeLimit = 16 << 20;

struct FileCheck {
    CheckFindings Findings;
    bool Compared = false;   // a regular file itself (not a link) that the duplicate search takes
    off_t Size = 0;
    dev_t Device = 0;
    ino_t Inode = 0;
};

// Checks one entry of a walk of root, whose folder is open at folderFd. Reads the file's
// status and, for a regular file or a link to one, its contents; never opens anything else.
// What a link inherits from the file it leads to names that file.
void CheckIconFile(int folderFd, const IconEntry& entry, const AuditRoot& root, FileCheck& check);

// The parts of CheckIconFile for a file whose picture is already known to decode:
// whether the link's text leads outside root (linkSize: lstat's guess of its length;
// returns the text), whether the picture fits its size folder (naming the link's target
// when linkText is not empty).
std::string CheckLinkText(int folderFd, const IconEntry& entry, const AuditRoot& root, size_t linkSize,
                          FileCheck& check);
void CheckPictureSize(const IconEntry& entry, const AuditRoot& root, int width, int height,
                      const std::string& linkText, FileCheck& check);

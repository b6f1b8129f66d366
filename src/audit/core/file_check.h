// The audit of one listed file: its links, its kind, its picture; all but duplicates.
#pragma once
#include "audit/core/check_findings.h"
#include "scan/core/walker.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

// The audited folder: as given (with the walker's trailing '/') and made absolute
// without following links, to place the targets of links inside or outside it.
struct ThemeLayout;

struct AuditRoot {
    std::string Start;      // EnsureTrailingSlash(folder), the prefix of every FolderPath
    std::string Absolute;   // "/..." without "." or ".." and without a trailing '/'
    const ThemeLayout* Themes = nullptr;   // what index.theme asks of the folders, when known
};

// Regular files of at most this size take part in the duplicate search; a larger file
// is no icon, and comparing two of them could take unbounded work.
constexpr off_t DuplicateSizeLimit = 16 << 20;

struct FileCheck {
    CheckFindings Findings;
    bool Compared = false;   // a regular file itself (not a link) that the duplicate search takes
    off_t Size = 0;
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Hashed = false;
    uint64_t Hash = 0;       // ContentHash of the contents, once Hashed
};

// Files of equal size and hash are compared byte by byte, so the hash need only sort them:
// it covers the first bytes only, so that hashing holds little memory whatever the file.
constexpr size_t HashedPrefix = 64u << 10;
uint64_t ContentHash(const unsigned char* data, size_t size);

AuditRoot MakeAuditRoot(const std::string& folder);
// Checks one entry of a walk of root. Reads the file's status and, for a regular file or
// a link to one, its contents; never opens anything else. What a link inherits from the
// file it leads to names the link's text.
void CheckIconFile(const IconEntry& entry, const AuditRoot& root, FileCheck& check);

// The parts of CheckIconFile for a file whose picture is already known to decode:
// whether the link's text leads outside root (linkSize: lstat's guess of its length;
// returns the text), whether the picture fits its size folder (naming the link's target
// when linkText is not empty), and the contents' hash.
std::string CheckLinkText(const IconEntry& entry, const AuditRoot& root, size_t linkSize, FileCheck& check);
void CheckPictureSize(const IconEntry& entry, const AuditRoot& root, int width, int height,
                      const std::string& linkText, FileCheck& check);
// Sets Hash and Hashed from the regular file at path; false when it cannot be read.
bool HashContents(const std::string& path, FileCheck& check);

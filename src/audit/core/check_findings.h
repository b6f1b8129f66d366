// What the theme audit finds: one record per problem of one file, and its output line.
#pragma once
#include <string>
#include <vector>

enum class FindingKind {
    DanglingLink,
    LinkLoop,
    LinkOutside,
    SpecialFile,
    NotPng,
    Damaged,
    TooLarge,
    SizeMismatch,
    Duplicate,
    UnlistedFolder,
    IndexError,
    InheritsMissing,
    StaleCache,
    BadName,
    Shadowed,
    Clash,
    RasterInScalable,
    NotSvg,
    EmbeddedRaster,
    ExternalReference,
    SlowToDraw,
    Unreadable,
};
constexpr int FindingKindCount = static_cast<int>(FindingKind::Unreadable) + 1;

// What a kind is, for every report: its name, what it means in a line and in a paragraph
// (SARIF's rules), and whether it is only advisory (a warning where the others are errors).
struct FindingKindText {
    FindingKind Kind;
    const char* Name;         // "dangling-link"
    const char* Summary;      // one line, without a full stop
    const char* Description;  // a few sentences
    bool Advisory;
};

struct CheckFinding {
    std::string Path;     // the file's (or folder's) full path, the file system's own bytes
    FindingKind Kind;
    std::string Detail;   // unescaped; a path or a link text keeps its own bytes
};
using CheckFindings = std::vector<CheckFinding>;

// The texts of a kind, from the one table of the kinds.
const FindingKindText& TextOfKind(FindingKind kind);
// "dangling-link", "link-loop", ...
const char* FindingKindName(FindingKind kind);
// By path, bytewise, then by kind name; stable otherwise.
void SortFindings(CheckFindings& findings);
// KIND<TAB>PATH<TAB>DETAIL with path and detail escaped, without the line end.
std::string FindingLine(const CheckFinding& finding);

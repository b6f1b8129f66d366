// What the theme audit finds: one record per problem of one file, and its output line.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
    MissingName,
    RemovedName,
    RemovedSize,
    AddedName,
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

// Which file each toolkit returns for the requests of sizes FromSize to ToSize at the
// scales FromScale to ToScale, in the order GTK 2, GTK 3, GTK 4, Qt 5, Qt 6: a full path, or
// for a clash the folder below its theme; "" where the toolkit returns none (GTK 2 above
// scale 1, which asks for no scale).
constexpr int AnsweringToolkits = 5;
struct ReturnedSpan {
    long long FromSize = 0;
    long long ToSize = 0;
    long long FromScale = 1;
    long long ToScale = 1;
    std::string Returned[AnsweringToolkits];
};

// One icon of a clash: a name at one range of sizes of one scale where the toolkits return
// files of other bytes. A theme's clashes may hold millions of them: each is kept small.
constexpr uint32_t NoFile = static_cast<uint32_t>(-1);
struct ClashIcon {
    uint32_t Name;   // into the clash's Names
    uint16_t FromSize;
    uint16_t ToSize;
    uint8_t Scale;
    uint32_t Returned[AnsweringToolkits];   // into the clash's Files; NoFile where none
};

// What the toolkits return, for a shadowed file (where its folder serves a request) or a
// row's clash (where it differs), and for a clash of a set of folders its causes.
struct ToolkitAnswers {
    std::vector<ReturnedSpan> Spans;     // full paths; for a clash of folders, the folders
    std::vector<std::string> Folders;    // a clash: the set of folders, in listed order
    std::vector<std::string> Names;      // a clash: its icon names, bytewise in order
    std::vector<std::string> Files;      // a clash: every path it concerns, bytewise in order
    std::vector<ClashIcon> Icons;        // a clash: by name, scale and size
};

// A picture's sides, as size-mismatch and too-large name them.
struct PictureSides {
    bool Known = false;
    bool Drawn = false;       // of a drawing's own width and height
    bool NotSquare = false;   // square would have fitted the folder
    int Width = 0;
    int Height = 0;
    long long Low = 0;        // the sides its folder takes (size-mismatch)
    long long High = 0;
};

// A finding's fields; the report writers and the tooltips alone make words of them.
struct CheckFinding {
    CheckFinding(std::string path, FindingKind kind, std::string detail = std::string())
        : Path(std::move(path)), Kind(kind), Detail(std::move(detail))
    {
    }
    std::string Path;     // the file's (or folder's) full path, the file system's own bytes
    FindingKind Kind;
    std::string Detail;   // the finding's own text where no field below holds it (a link's
                          // text, a reason); unescaped, a path keeps its own bytes
    std::string LinkTarget;   // a finding a link takes from its target: the target
    PictureSides Sides;
    std::shared_ptr<const ToolkitAnswers> Answers;   // shadowed and clash
};
using CheckFindings = std::vector<CheckFinding>;

// The texts of a kind, from the one table of the kinds.
const FindingKindText& TextOfKind(FindingKind kind);
// "dangling-link", "link-loop", ...
const char* FindingKindName(FindingKind kind);
// By path, bytewise, then by kind name; stable otherwise.
void SortFindings(CheckFindings& findings);
// The detail of the text line, unescaped: Detail, or the words of the fields.
std::string FindingDetail(const CheckFinding& finding);
// KIND<TAB>PATH<TAB>DETAIL with path and detail escaped, without the line end.
std::string FindingLine(const CheckFinding& finding);

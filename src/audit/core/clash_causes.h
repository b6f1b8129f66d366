// The clashes of a theme, one finding per cause: a set of folders where, for some names at
// some sizes, the toolkits return files of other bytes.
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/theme_layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One name of a theme, and the file of each folder that the toolkits choose among for it.
// A file of a folder reached through a link is read under the theme's spelling of the
// folder, held once for all its files.
struct ClashFile {
    const std::string* FolderPath;   // ends with '/'; both stay in place while the names are used
    const std::string* FileName;
    uint32_t Folder;         // the index in the theme's Folders
    bool Walked;             // whether the audit walked it
};
struct ClashName {
    int Theme;
    std::string_view Name;   // into a file name of the walk
    std::vector<ClashFile> Files;
};

// One name at the requests FromSize to ToSize of one scale, where the toolkits return other
// files, a folder of them serving the requests.
constexpr uint16_t NoneReturned = 0xFFFF;
struct ClashInstance {
    uint32_t Name;   // into the names
    uint16_t FromSize;
    uint16_t ToSize;
    uint8_t Scale;
    uint16_t Returned[AnsweringToolkits];   // into the name's Files; NoneReturned where none
};

// Files of equal bytes show one picture, and a clash among files the audit did not walk is
// not its own: drops the instances whose files all hold the same bytes (equal size and equal
// keyed hash, each file read once, on all cores) or none of whose files was walked.
void DropEqualBytes(const std::vector<ClashName>& names, std::vector<ClashInstance>& instances);
// One clash for each set of folders of the instances: its path the first folder of the set in
// listed order that the audit walked, as it spells it, its spans which toolkit takes which folder where, its names, files and icons.
void AddClashCauses(const ThemeLayout& layout, const std::vector<ClashName>& names,
                    const std::vector<ClashInstance>& instances, CheckFindings& findings);
// Spans of one scale each, in any order, joined where a range of sizes has the same answer
// at the next scale (GTK 2, which answers at scale 1 only, aside), in the order of scale and
// size.
std::vector<ReturnedSpan> JoinedScales(std::vector<ReturnedSpan> spans);

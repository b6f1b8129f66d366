// The theme audit: every problem of every PNG and SVG file below the folders, for scripts and CI.
#pragma once
#include "audit/core/check_findings.h"
#include "audit/core/folder_place.h"

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

// The folders whose files an audit has checked, so that no file is checked twice.
using CheckedFolders = std::unordered_set<FileIdentity, FileIdentityHash>;

// Walks folder as the list does (recursively, links included) and appends one finding
// per problem of every file found, in no particular order. Files are checked on
// threadCount threads (0: all cores); only one file's contents and picture are held per
// thread at a time. Themes at or below folder, and the nearest above it, are read as
// lookup reads them (index.theme, the cache, the parents), with the .svg and .xpm files
// of the walk. False, with errno set, when folder cannot be opened as a folder.
bool CheckThemeFolder(const std::string& folder, unsigned threadCount, CheckFindings& findings);
// The PNG files of one folder's walk, and those of them that no earlier walk had checked;
// the same for its SVG files (.svg and .svgz).
struct CheckedFileCounts {
    size_t Walked = 0;
    size_t Checked = 0;
    size_t SvgWalked = 0;
    size_t SvgChecked = 0;
    bool WalkedWhole = false;   // every folder below was listed
};
struct GivenFolders;
// The same, leaving out the files and folders of checkedFolders, and adding the folders it
// checked; counts, when given, receives how many files it walked and checked; given, when
// given, learns which of its folders hold PNG or SVG files of this walk.
bool CheckThemeFolder(const std::string& folder, unsigned threadCount, CheckedFolders& checkedFolders,
                      CheckFindings& findings, CheckedFileCounts* counts = nullptr, GivenFolders* given = nullptr);
// The command: checks each folder and writes the sorted lines KIND<TAB>PATH<TAB>DETAIL to
// out. A file below several of the folders is reported once, under the outermost of
// them as it was spelled (the first given, among equal ones); a folder given again, or
// inside one walked whole before, is not walked again. Returns the exit status:
// 0 nothing found, 1 something found, 2 no folder given, a folder that cannot be read
// (then nothing is checked) or output that cannot be written; the reason for 2 goes to
// err as one line. After the lines, err gets "no PNG or SVG files below FOLDER" for each folder
// with neither PNG nor SVG files and one summary line.
int RunThemeCheck(const std::vector<std::string>& folders, FILE* out, FILE* err);
// How the command reports, beside the folders.
struct CheckOptions {
    std::vector<std::string> Ignore;  // each --ignore=KIND[,KIND...]
    std::string Format = "text";      // --format: text, json, github or sarif
    bool HasBaseline = false;         // --baseline=FILE: an earlier text report, whose
    std::string Baseline;             // findings are left out of the output and the status
    std::string ToolVersion;          // the program's version and website, for SARIF
    std::string ToolWebsite;
};
// The same, with the options: the kinds named in Ignore are left out of the findings and
// the status, then those the baseline holds (counted in the summary line as "N ignored" and
// "N in the baseline"), and the rest written in Format. An unknown kind or format, or a
// baseline that cannot be read, is a wrong argument: status 2 before anything is checked.
int RunThemeCheck(const std::vector<std::string>& folders, const CheckOptions& options, FILE* out, FILE* err);

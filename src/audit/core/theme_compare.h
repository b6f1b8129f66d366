// Two trees of one theme (two releases, or a theme and its variant): the names and sizes
// the new one lacks, and those it adds.
#pragma once
#include "audit/core/check_findings.h"

#include <cstdio>
#include <string>
#include <vector>

// removed-name for each name the old theme holds that neither the new one nor the themes
// lookup searches after it hold (its parents, then hicolor); removed-size for a name both
// hold, with the sizes the new one lacks; with added, added-name for each name the new one
// holds that the old one and its searched themes lack. False, with errno set, when either
// index.theme cannot be read.
bool CompareThemes(const std::string& oldFolder, const std::string& newFolder, bool added, CheckFindings& findings);

// How the command reports, beside the two folders.
struct CompareOptions {
    std::vector<std::string> Ignore;  // each --ignore=KIND[,KIND...]
    std::string Format = "text";      // text, json, github or sarif
    bool Added = false;               // --added
    std::string ToolVersion;          // for SARIF
    std::string ToolWebsite;
};
// The command: glimmerbox --compare OLD NEW. The sorted findings in Format, less the kinds
// ignored; a summary line on err. Returns 0 when nothing is found, 1 when something is, 2
// for wrong arguments (not two folders, an unknown kind or format), a folder without a
// readable index.theme, or output that cannot be written.
int RunThemeCompare(const std::vector<std::string>& folders, const CompareOptions& options, FILE* out, FILE* err);

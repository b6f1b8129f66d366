// The theme audit run as the command runs it, and its output read back as a script would.
#pragma once
#include "audit/core/row_findings.h"
#include "audit/core/theme_check.h"
#include "scan/core/walker.h"

#include <cstdint>
#include <string>
#include <vector>

struct CheckRun {
    int Status;
    std::string Out;
    std::string Err;
};

// RunThemeCheck on the folders, its standard output and error caught whole.
CheckRun Check(const std::vector<std::string>& folders);
CheckRun Check(const std::vector<std::string>& folders, const CheckOptions& options);
// The bytes an escaped path or detail stands for: \\, \t, \n, \r, \xHH and \uHHHH undone.
std::string Unescaped(const std::string& text);
// The UTF-8 bytes of a code point below U+10000.
std::string Utf8Of(uint32_t point);
// What the window's fill learns of each entry: its picture, decoded on three threads.
std::vector<ListedPicture> PicturesOfFill(const IconEntries& entries);

// The theme audit run as the command runs it, and its output read back as a script would.
#pragma once
#include <string>
#include <vector>

struct CheckRun {
    int Status;
    std::string Out;
    std::string Err;
};

// RunThemeCheck on the folders, its standard output and error caught whole.
CheckRun Check(const std::vector<std::string>& folders);
// The bytes an escaped path or detail stands for: \\, \t, \n, \r, \xHH and \uHHHH undone.
std::string Unescaped(const std::string& text);

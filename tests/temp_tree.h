// A temporary folder tree for a test: files, links, fifos; removed when it goes.
#pragma once
#include <string>

struct TempTree {
    std::string Root;   // ends with '/'
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    // Paths are relative to Root; parent folders are made as needed.
    void File(const std::string& path, const std::string& content = "");
    void Folder(const std::string& path);
    void Link(const std::string& path, const std::string& target);
    void Fifo(const std::string& path);
    void CopyFrom(const std::string& path, const std::string& source);
    std::string operator/(const std::string& path) const { return Root + path; }
};

// A small valid RGBA PNG of the given size, as bytes.
std::string MakePng(int width, int height);
// A 1-bit grey PNG of side x side pixels in a checker pattern (shade picks which colour
// comes first): a few KiB on disk, side * side * 3 bytes once decoded.
std::string MakeCheckerPng(int side, int shade);

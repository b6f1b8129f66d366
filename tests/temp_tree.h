// A temporary folder tree for a test: files, links, fifos; removed when it goes.
#pragma once
#include <cstddef>
#include <cstdint>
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
    // levels folders named folderName, each inside the one before, below the folder path;
    // when fileName is given every one of them holds such a file. Built relative to each
    // parent, so the chain may reach past PATH_MAX. Returns the deepest folder, with '/'.
    std::string Chain(const std::string& path, int levels, const std::string& folderName,
                      const std::string& fileName = "", const std::string& content = "");
    std::string operator/(const std::string& path) const { return Root + path; }
};

// A small valid RGBA PNG of the given size, as bytes.
std::string MakePng(int width, int height);
// A 1-bit grey PNG of side x side pixels in a checker pattern (shade picks which colour
// comes first): a few KiB on disk, side * side * 3 bytes once decoded. With level 0 the
// pixel data is stored uncompressed: about side * side / 8 bytes on disk.
std::string MakeCheckerPng(int side, int shade, int level = 9);

// Editing PNG bytes: the big-endian numbers of its chunks, where a chunk of a given type
// starts (its length field, or npos), and its CRC made right again after a change inside it,
// so that only zlib sees the change.
uint32_t BigEndian(const std::string& bytes, size_t at);
void PutBigEndian(std::string& bytes, size_t at, uint32_t value);
size_t FindChunk(const std::string& png, const char* type);
void FixCrc(std::string& png, size_t at);
// The PNG with its header announcing another size, its CRC made right.
std::string WithHeaderSize(std::string png, uint32_t width, uint32_t height);
// The PNG with the CRC of its first IDAT chunk wrong.
std::string WithIdatCrcWrong(std::string png);

// The bytes this process has read so far, from files, pipes and sockets (/proc/self/io).
unsigned long long BytesReadSoFar();

// PNG decoding into plain 8-bit RGB or RGBA buffers; no toolkit involved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Pictures declared larger than this in either direction are refused.
constexpr int MaxPictureSide = 4096;

struct DecodedImage {
    int Width = 0;
    int Height = 0;
    bool HasAlpha = false;             // 4 bytes a pixel when set, else 3
    int RowStride = 0;                 // bytes from one row to the next, a multiple of 4
    unsigned char* Pixels = nullptr;   // malloc'd; null when there is no picture
};

// Which file was read, from its status once it was open: a later look that finds the same
// values finds the same, unchanged file (a file rewritten since has another size or time
// of change, a file replaced another inode). All zero when no regular file was opened.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    long long ModifiedSeconds = 0;
    long ModifiedNanoseconds = 0;
};
bool SameFileIdentity(const FileIdentity& a, const FileIdentity& b);
inline bool operator==(const FileIdentity& a, const FileIdentity& b) { return SameFileIdentity(a, b); }
inline bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !SameFileIdentity(a, b); }

// No limit on the pixels a decode keeps.
constexpr size_t KeepAllPixels = SIZE_MAX;

// Bytes in, picture or none out: only data with the PNG signature and a header within
// MaxPictureSide gives a picture, and any damage in its pixel data or a cut-off file
// gives none (Width 0, Pixels null, nothing left allocated). Never prints; never allocates
// beyond what the picture's bounded size needs. Safe to call from several threads at once.
// A picture whose pixels would take more than keepLimit bytes is still read and checked to
// its end, one row at a time, and comes back with its size and kind but Pixels null: the
// caller learns that it decodes without holding its pixels.
bool DecodePngBytes(const unsigned char* data, size_t size, DecodedImage& image,
                    size_t keepLimit = KeepAllPixels);
// The work on one file is bounded: chunks the picture does not need are passed over without
// being read, and a file that needs more reading or more chunks than any picture within
// MaxPictureSide gives no picture.
//
// Opens only what its status, after following links, shows to be a regular file, never a
// fifo or a device, and reads it only when the opened file is the one that was looked at.
// name is relative to folderFd (AT_FDCWD: the working folder); identity tells which file
// was read.
bool DecodePngFileAt(int folderFd, const std::string& name, DecodedImage& image,
                     FileIdentity& identity, size_t keepLimit = KeepAllPixels);
bool DecodePngFile(const std::string& path, DecodedImage& image, size_t keepLimit = KeepAllPixels);
void ReleaseDecodedImage(DecodedImage& image);

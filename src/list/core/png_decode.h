// PNG decoding into plain 8-bit RGB or RGBA buffers; no toolkit involved.
#pragma once
#include <cstddef>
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
// values finds the same, unchanged file. All zero when no regular file was opened.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    long long ModifiedSeconds = 0;
    long ModifiedNanoseconds = 0;
};
bool SameFileIdentity(const FileIdentity& a, const FileIdentity& b);

// Bytes in, picture or none out: only data with the PNG signature and a header within
// MaxPictureSide gives a picture, and any damage in its pixel data or a cut-off file
// gives none (Pixels null, nothing left allocated). Never prints; never allocates beyond
// what the picture's bounded size needs. Safe to call from several threads at once.
bool DecodePngBytes(const unsigned char* data, size_t size, DecodedImage& image);
// The work on one file is bounded: chunks the picture does not need are passed over without
// being read, and a file that needs more reading or more chunks than any picture within
// MaxPictureSide gives no picture.
//
// Opens only what its status, after following links, shows to be a regular file, never a
// fifo or a device, and reads it only when the opened file is the one that was looked at.
// name is relative to folderFd (AT_FDCWD: the working folder); identity tells which file
// was read.
bool DecodePngFileAt(int folderFd, const std::string& name, DecodedImage& image,
                     FileIdentity& identity);
bool DecodePngFile(const std::string& path, DecodedImage& image);
void ReleaseDecodedImage(DecodedImage& image);

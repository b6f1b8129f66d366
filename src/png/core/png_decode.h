// The PNG reader: bytes or a file in, a plain 8-bit RGB or RGBA picture out, or the reason
// there is none; no toolkit involved.
#pragma once
#include "png/core/png_limits.h"
#include "scan/core/file_stamp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

struct DecodedImage {
    int Width = 0;
    int Height = 0;
    bool HasAlpha = false;             // 4 bytes a pixel when set, else 3
    int RowStride = 0;                 // bytes from one row to the next, a multiple of 4
    unsigned char* Pixels = nullptr;   // malloc'd; null when there is no picture
};

enum class PngVerdict {
    Picture,    // the list shows it
    NotPng,     // no PNG signature, or no regular file that could be read
    TooLarge,   // declared larger than MaxPictureSide
    Damaged,    // does not decode to the end
};

// What a read found; the verdict is the read's own, so it is Picture exactly when the
// read gave a picture.
struct PngDiagnosis {
    PngVerdict Verdict = PngVerdict::NotPng;
    int Width = 0;        // of the picture; for TooLarge the declared size
    int Height = 0;
    std::string Reason;   // for Damaged: "truncated", "bad CRC in IDAT" or libpng's message
};

// No limit on the pixels a read keeps.
constexpr size_t KeepAllPixels = SIZE_MAX;

// What the caller asks of one read.
struct PngReadRequest {
    // A picture whose pixels would take more than this is still read and checked to its
    // end, one row at a time, and comes back with its size and kind but Pixels null: the
    // caller learns that it decodes without holding its pixels.
    size_t KeepLimit = KeepAllPixels;
    // When set, a file of another stamp is not read, and one whose header declares
    // another size than ExpectedWidth x ExpectedHeight is not decoded: a file changed
    // since it was first read costs no more than its status and its first chunks.
    const FileStamp* ExpectedStamp = nullptr;
    int ExpectedWidth = 0;
    int ExpectedHeight = 0;
    PngDiagnosis* Diagnosis = nullptr;   // filled when set
};

// Bytes in, picture or none out: only data with the PNG signature and a header within
// MaxPictureSide gives a picture, and any damage in its pixel data or a cut-off file
// gives none (Width 0, Pixels null, nothing left allocated). Never prints; never allocates
// beyond what the picture's bounded size needs. Safe to call from several threads at once.
// The work on one file is bounded: chunks the picture does not need are passed over without
// being read, and a file that needs more reading or more chunks than any picture within
// MaxPictureSide gives no picture.
bool ReadPngBytes(const unsigned char* data, size_t size, const PngReadRequest& request, DecodedImage& image);
bool DecodePngBytes(const unsigned char* data, size_t size, DecodedImage& image,
                    size_t keepLimit = KeepAllPixels);
// The same for a file open for reading, from where it stands, in blocks.
bool ReadPngStream(int fd, const PngReadRequest& request, DecodedImage& image);
// The same for a file open for reading, from its start; size is its size from fstat.
bool ReadPngFd(int fd, off_t size, const PngReadRequest& request, DecodedImage& image);
// Opens only what its status, after following links, shows to be a regular file, never a
// fifo or a device, and reads it only when the opened file is the one that was looked at.
// name is relative to folderFd (AT_FDCWD: the working folder). stamp tells which file was
// read, from its status once it was open: a later read that finds the same stamp finds
// the same, unchanged file. All zero when no regular file was opened.
bool ReadPngFileAt(int folderFd, const std::string& name, const PngReadRequest& request,
                   DecodedImage& image, FileStamp& stamp);
bool DecodePngFileAt(int folderFd, const std::string& name, DecodedImage& image,
                     FileStamp& stamp, size_t keepLimit = KeepAllPixels);
bool DecodePngFile(const std::string& path, DecodedImage& image, size_t keepLimit = KeepAllPixels);
void ReleaseDecodedImage(DecodedImage& image);
// The bytes one read of a file of fileSize holds besides the pixels it keeps: the whole
// file, or the stream buffer.
size_t PngReadBufferBytes(off_t fileSize);

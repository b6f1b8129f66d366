// PNG decoding into plain 8-bit RGB or RGBA buffers; no toolkit involved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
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
// Opens only a regular file (after following links), never a fifo or a device.
bool DecodePngFile(const std::string& path, DecodedImage& image, size_t keepLimit = KeepAllPixels);
void ReleaseDecodedImage(DecodedImage& image);

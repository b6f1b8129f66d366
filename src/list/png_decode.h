// PNG decoding into plain 8-bit RGB or RGBA buffers; no toolkit involved.
#pragma once
#include <cstddef>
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

// Bytes in, picture or none out: only data with the PNG signature and a header within
// MaxPictureSide gives a picture, and any damage in its pixel data or a cut-off file
// gives none (Pixels null, nothing left allocated). Never prints; never allocates beyond
// what the picture's bounded size needs. Safe to call from several threads at once.
bool DecodePngBytes(const unsigned char* data, size_t size, DecodedImage& image);
// Opens only a regular file (after following links), never a fifo or a device.
bool DecodePngFile(const std::string& path, DecodedImage& image);
void ReleaseDecodedImage(DecodedImage& image);

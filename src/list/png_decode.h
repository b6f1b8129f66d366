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
    int RowStride = 0;                 // bytes from one row to the next
    unsigned char* Pixels = nullptr;   // malloc'd; null when there is no picture
};

// Bytes in, picture or none out. Never prints; never allocates beyond what the
// picture's bounded size needs.
bool DecodePngBytes(const unsigned char* data, size_t size, DecodedImage& image);
// Opens only a regular file (after following links), never a fifo or a device.
bool DecodePngFile(const std::string& path, DecodedImage& image);
void ReleaseDecodedImage(DecodedImage& image);

// Why a PNG file gives no picture: the list's decoder decides, a second read says why.
#pragma once
#include <cstddef>
#include <string>

enum class PngVerdict {
    Picture,    // the list shows it
    NotPng,     // no PNG signature
    TooLarge,   // declared larger than MaxPictureSide
    Damaged,    // does not decode to the end
};

struct PngDiagnosis {
    PngVerdict Verdict = PngVerdict::NotPng;
    int Width = 0;        // of the picture; for TooLarge the declared size
    int Height = 0;
    std::string Reason;   // for Damaged: "truncated", "bad CRC in IDAT" or libpng's message
};

// The verdict is DecodePngBytes's, so a file is damaged exactly when the list shows it
// without a picture. Only then is the data read once more, one row at a time, to find
// the reason. The pixels are never kept. Safe to call from several threads at once.
void DiagnosePngBytes(const unsigned char* data, size_t size, PngDiagnosis& diagnosis);
// The same for a file, with DecodePngFile's verdict; a file that cannot be opened or
// read gives NotPng.
void DiagnosePngFile(const std::string& path, PngDiagnosis& diagnosis);
// The same for the file name relative to folderFd (AT_FDCWD: the working folder).
void DiagnosePngFileAt(int folderFd, const std::string& name, PngDiagnosis& diagnosis);

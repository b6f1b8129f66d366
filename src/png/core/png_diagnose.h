// Why a PNG file gives no picture: the reader's own verdict and reason, pixels not kept.
#pragma once
#include "png/core/png_decode.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

// One read, one row at a time, that keeps no pixels; safe to call from several threads at once.
void DiagnosePngBytes(const unsigned char* data, size_t size, PngDiagnosis& diagnosis);
// The same for a file open for reading, from its start; size is its size from fstat.
void DiagnosePngFd(int fd, off_t size, PngDiagnosis& diagnosis);
// The same for a file; a file that cannot be opened or read gives NotPng.
void DiagnosePngFile(const std::string& path, PngDiagnosis& diagnosis);
// The same for the file name relative to folderFd (AT_FDCWD: the working folder).
void DiagnosePngFileAt(int folderFd, const std::string& name, PngDiagnosis& diagnosis);

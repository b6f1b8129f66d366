// Why a PNG file gives no picture: the reader's own verdict and reason, pixels not kept.
#include "png/core/png_diagnose.h"

#include <fcntl.h>

void DiagnosePngBytes(const unsigned char* data, size_t size, PngDiagnosis& diagnosis)
{
    PngReadRequest request;
    request.KeepLimit = 0;
    request.Diagnosis = &diagnosis;
    DecodedImage image;
    ReadPngBytes(data, size, request, image);
}

void DiagnosePngFile(const std::string& path, PngDiagnosis& diagnosis)
{
    PngReadRequest request;
    request.KeepLimit = 0;
    request.Diagnosis = &diagnosis;
    DecodedImage image;
    FileIdentity identity;
    ReadPngFileAt(AT_FDCWD, path, request, image, identity);
}

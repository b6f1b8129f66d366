// Fuzz target for the reasons of the audit: any bytes get the list's own verdict, and a
// file without a picture always gets a reason.
#include "fuzz_require.h"
#include "png/core/png_decode.h"
#include "png/core/png_diagnose.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedImage image;
    bool decoded = DecodePngBytes(data, size, image);
    ReleaseDecodedImage(image);
    PngDiagnosis diagnosis;
    DiagnosePngBytes(data, size, diagnosis);
    Require(decoded == (diagnosis.Verdict == PngVerdict::Picture));
    switch (diagnosis.Verdict) {
    case PngVerdict::Picture:
        Require(diagnosis.Width >= 1 && diagnosis.Width <= MaxPictureSide);
        Require(diagnosis.Height >= 1 && diagnosis.Height <= MaxPictureSide);
        break;
    case PngVerdict::TooLarge:
        Require(diagnosis.Width > MaxPictureSide || diagnosis.Height > MaxPictureSide);
        break;
    case PngVerdict::Damaged:
        RequireOneLine(diagnosis.Reason);
        break;
    case PngVerdict::NotPng:
        break;
    }
    return 0;
}

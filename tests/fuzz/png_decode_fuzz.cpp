// Fuzz target for the PNG decoder: any bytes give a bounded picture or none, and leak nothing.
#include "fuzz_require.h"
#include "png/core/png_decode.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Reads the first and the last pixel byte of every row, so a buffer shorter than the
// size it claims shows up under AddressSanitizer.
unsigned TouchEveryRow(const DecodedImage& image)
{
    size_t pixelBytes = static_cast<size_t>(image.Width) * (image.HasAlpha ? 4 : 3);
    unsigned sum = 0;
    for (int y = 0; y < image.Height; ++y) {
        const unsigned char* row = image.Pixels + static_cast<size_t>(y) * static_cast<size_t>(image.RowStride);
        sum += row[0] + row[pixelBytes - 1];
    }
    return sum;
}

void CheckPicture(const DecodedImage& image)
{
    Require(image.Pixels != nullptr);
    Require(image.Width >= 1 && image.Width <= MaxPictureSide);
    Require(image.Height >= 1 && image.Height <= MaxPictureSide);
    int pixelBytes = image.Width * (image.HasAlpha ? 4 : 3);
    Require(image.RowStride >= pixelBytes && image.RowStride % 4 == 0);
    volatile unsigned sum = TouchEveryRow(image);
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedImage image;
    if (DecodePngBytes(data, size, image)) {
        CheckPicture(image);
    } else {
        Require(image.Pixels == nullptr && image.Width == 0 && image.Height == 0);
    }
    ReleaseDecodedImage(image);
    Require(image.Pixels == nullptr);
    return 0;
}

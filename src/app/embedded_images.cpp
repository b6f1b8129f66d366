// The button pictures compiled into the program, and their decoding into pixbufs.
#include "app/embedded_images.h"

#include "list/png_decode.h"

#include <cstdlib>

namespace {

void FreePixels(guchar* pixels, gpointer)
{
    free(pixels);
}

} // namespace

GdkPixbuf* DecodeEmbeddedPicture(const unsigned char* png, size_t size)
{
    DecodedImage image;
    if (!DecodePngBytes(png, size, image))
        return nullptr;
    return gdk_pixbuf_new_from_data(image.Pixels, GDK_COLORSPACE_RGB, image.HasAlpha, 8, image.Width,
                                    image.Height, image.RowStride, FreePixels, nullptr);
}

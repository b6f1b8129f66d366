// Decoded pictures as pixbufs, and picture files read through the bounded PNG decoder.
#include "app/widgets/picture_pixbuf.h"

#include <cstdlib>

namespace {

void FreePixels(guchar* pixels, gpointer)
{
    free(pixels);
}

} // namespace

GdkPixbuf* TakeDecodedPicture(DecodedImage& image)
{
    if (!image.Pixels)
        return nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_data(image.Pixels, GDK_COLORSPACE_RGB, image.HasAlpha,
                                                  8, image.Width, image.Height, image.RowStride,
                                                  FreePixels, nullptr);
    if (picture)
        image.Pixels = nullptr;
    return picture;
}

GdkPixbuf* LoadPictureFile(const std::string& path)
{
    DecodedImage image;
    if (!DecodePngFile(path, image))
        return nullptr;
    GdkPixbuf* picture = TakeDecodedPicture(image);
    ReleaseDecodedImage(image);
    return picture;
}

// The button pictures compiled into the program, and their decoding into pixbufs.
#include "app/embedded_images.h"

#include "app/widgets/picture_pixbuf.h"
#include "png/core/png_decode.h"

GdkPixbuf* DecodeEmbeddedPicture(const unsigned char* png, size_t size)
{
    DecodedImage image;
    if (!DecodePngBytes(png, size, image))
        return nullptr;
    GdkPixbuf* picture = TakeDecodedPicture(image);
    ReleaseDecodedImage(image);
    return picture;
}

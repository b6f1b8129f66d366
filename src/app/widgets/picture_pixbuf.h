// Decoded pictures as pixbufs, and picture files read through the bounded PNG decoder.
#pragma once
#include "png/core/png_decode.h"

#include <gtk/gtk.h>
#include <string>

// A pixbuf that takes the decoded buffer over (image.Pixels is null afterwards), or null
// when the image holds no pixels; then the image keeps what it had.
GdkPixbuf* TakeDecodedPicture(DecodedImage& image);
// The picture of a regular PNG file within the decoder's bounds, or null: a fifo, a device,
// a damaged or oversized picture gives none, and nothing blocks.
GdkPixbuf* LoadPictureFile(const std::string& path);

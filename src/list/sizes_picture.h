// A picture at its own size on a checkerboard, so that its transparent parts show.
#pragma once
#include <gtk/gtk.h>

// A drawing area of the picture's size that draws it on a checkerboard; it holds a
// reference to picture for as long as it lives.
GtkWidget* NewCheckeredPicture(GdkPixbuf* picture);

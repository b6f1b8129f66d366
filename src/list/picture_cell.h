// The cell that draws a row's picture: it takes the picture's size, known from the first
// pass, whether or not the pixels are held yet, and draws them once they are.
#pragma once
#include <gtk/gtk.h>

// Packs into column a cell that draws the picture of its row's IconRowColumn; it also has
// the property "row".
void PackPictureCell(GtkTreeViewColumn* column);

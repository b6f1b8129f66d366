// The cell that draws a row's picture: it takes the picture's size, known from the first
// pass, whether or not the pixels are held yet, and draws them once they are.
#pragma once
#include <gtk/gtk.h>

// A cell renderer with the property "row" (the row's IconRowColumn).
GtkCellRenderer* NewPictureCell();

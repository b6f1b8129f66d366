// A text cell that answers its size from the widget's text sizes (cell_text_sizes.h) instead of
// laying its text out for every row, and draws as GTK's own text cell does.
#pragma once
#include <gtk/gtk.h>

// Packs a new cell into column, showing the text of the model's textColumn in the colour
// of its colourColumn ("#RRGGBB", or null for the theme's), as the "text" and "foreground"
// attributes of a stock text cell would show them.
GtkCellRenderer* PackKnownSizeTextCell(GtkTreeViewColumn* column, gboolean expand, int textColumn,
                                   int colourColumn);

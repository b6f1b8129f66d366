// Reads the icon list's rows back as the tests and benchmarks look at them.
#pragma once
#include <gtk/gtk.h>
#include <string>

struct IconRowRead {
    std::string Name, Path, Link, Colour;        // as shown; Colour "" for the default
    std::string RawName, RawPath, RawLink;       // the file system's bytes
    bool HasColour = false;
    int Width = 0, Height = 0;                   // 0 without a picture
};

IconRowRead ReadIconRow(GtkTreeModel* model, GtkTreeIter* iter);
// Row index of model; a failure of the calling test when there is none.
IconRowRead ReadIconRow(GtkTreeModel* model, int index);
// The size of a row's picture as the first pass saw it (or of the whole picture it holds);
// false when it has none.
bool IconRowPictureSize(GtkTreeModel* model, GtkTreeIter* iter, int& width, int& height);
// The row's pixels as held now, as a new reference, or null when none are held.
GdkPixbuf* IconRowPicture(GtkTreeModel* model, GtkTreeIter* iter);

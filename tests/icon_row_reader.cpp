// Reads the icon list's rows back as the tests and benchmarks look at them.
#include "icon_row_reader.h"

#include "list/icon_rows.h"
#include "list/icon_store.h"
#include "reference_look.h"

#include <gtest/gtest.h>

namespace {

// The number comes from the row's own column, not from where the iterator stands; IconPictureSize
// and HeldIconPicture are asked by it.
int RowOf(GtkTreeModel* model, GtkTreeIter* iter)
{
    int row = -1;
    gtk_tree_model_get(model, iter, IconRowColumn, &row, -1);
    return row;
}

// The whole picture a row of the reference look holds, as a new reference.
GdkPixbuf* WholePicture(GtkTreeModel* model, GtkTreeIter* iter)
{
    // Must come before the read, so that the column is seen in the state this call leaves it in.
    FinishWholePictures(model);
    GdkPixbuf* picture = nullptr;
    // gtk_tree_model_get adds a reference to an object it hands out, so the caller unrefs the
    // result; an empty column gives null.
    gtk_tree_model_get(model, iter, IconPictureColumn, &picture, -1);
    return picture;
}

} // namespace

IconRowRead ReadIconRow(GtkTreeModel* model, GtkTreeIter* iter)
{
    IconRowRead row;
    gchar* colour = nullptr;
    gtk_tree_model_get(model, iter, IconColourColumn, &colour, -1);
    // Taken from the column itself, since the text in Colour is "" for a row without a colour.
    row.HasColour = colour != nullptr;
    g_free(colour);
    row.Name = IconRowText(model, iter, IconNameColumn);
    row.Path = IconRowText(model, iter, IconPathColumn);
    row.Link = IconRowText(model, iter, IconLinkColumn);
    row.Colour = IconRowText(model, iter, IconColourColumn);
    row.RawName = IconRowRawText(model, iter, IconRawNameColumn);
    row.RawPath = IconRowRawText(model, iter, IconRawPathColumn);
    row.RawLink = IconRowRawText(model, iter, IconRawLinkColumn);
    // The result can be dropped: both sizes start at 0, which stands for no picture.
    IconRowPictureSize(model, iter, row.Width, row.Height);
    return row;
}

IconRowRead ReadIconRow(GtkTreeModel* model, int index)
{
    GtkTreeIter iter;
    // A null parent means the top level. ADD_FAILURE does not stop the test, so the caller goes on
    // with an empty row.
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) {
        ADD_FAILURE() << "no row " << index;
        return IconRowRead();
    }
    return ReadIconRow(model, &iter);
}

bool IconRowPictureSize(GtkTreeModel* model, GtkTreeIter* iter, int& width, int& height)
{
    GdkPixbuf* picture = WholePicture(model, iter);
    if (picture) {
        width = gdk_pixbuf_get_width(picture);
        height = gdk_pixbuf_get_height(picture);
        g_object_unref(picture);
        return true;
    }
    // No pixbuf in the row: the size is looked up by row number, without asking for pixels.
    return IconPictureSize(RowOf(model, iter), width, height);
}

GdkPixbuf* IconRowPicture(GtkTreeModel* model, GtkTreeIter* iter)
{
    GdkPixbuf* picture = WholePicture(model, iter);
    return picture ? picture : HeldIconPicture(RowOf(model, iter));
}

// The rows of the icon list's model: one per icon entry, with its decoded picture.
#include "list/icon_rows.h"

#include "app/widget_text.h"
#include "list/core/decode_pool.h"

#include <cstdlib>
#include <malloc.h>

namespace {

void FreePixels(guchar* pixels, gpointer)
{
    free(pixels);
}

// The pixbuf takes the decoded buffer over; the slot no longer owns it.
GdkPixbuf* TakePicture(DecodedImage& image)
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

void AppendIconRow(GtkListStore* store, const IconEntry& entry, DecodedEntry& result,
                   bool linkStep)
{
    GdkPixbuf* picture = TakePicture(result.Image);
    bool coloured = linkStep && result.IsLink;
    gtk_list_store_insert_with_values(store, nullptr, -1,
        IconPictureColumn, picture,
        IconNameColumn, ShownText(entry.FileName).c_str(),
        IconPathColumn, ShownText(entry.FolderPath).c_str(),
        IconLinkColumn, ShownText(result.LinkTarget).c_str(),
        IconColourColumn, coloured ? LinkTextColour : nullptr,
        IconRawNameColumn, entry.FileName.c_str(),
        IconRawPathColumn, entry.FolderPath.c_str(),
        IconRawLinkColumn, result.LinkTarget.c_str(),
        -1);
    if (picture)
        g_object_unref(picture);
}

} // namespace

GtkListStore* NewIconStore()
{
    static_assert(IconColumnCount == 8, "one type for each column");
    return gtk_list_store_new(IconColumnCount, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_STRING,
                              G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                              G_TYPE_STRING);
}

void AppendIconRows(GtkListStore* store, const IconEntries& entries, bool linkStep)
{
    DecodeRun run;
    StartDecodeRun(run, entries, linkStep, 0);
    for (size_t i = 0; i < entries.size(); ++i)
        AppendIconRow(store, entries[i], WaitForDecodedEntry(run, i), linkStep);
    FinishDecodeRun(run);
}

std::string IconRowText(GtkTreeModel* model, GtkTreeIter* iter, int column)
{
    gchar* text = nullptr;
    gtk_tree_model_get(model, iter, column, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void ReleaseIconRows(GtkListStore* store)
{
    gtk_list_store_clear(store);
    // The pictures were freed from many threads' arenas; hand the pages back now rather
    // than keeping them mapped until the next fill.
    malloc_trim(0);
}

// Every picture is in the store from the fill on.
bool IconPicturesPending()
{
    return false;
}

// The rows of the icon list's model: one per icon entry, with its texts and the bytes they
// came from; the pictures they show are held beside them (shown_pictures.h).
#include "list/icon_rows.h"

#include "app/widgets/widget_text.h"
#include "list/core/decode_pool.h"
#include "list/shown_pictures.h"

#include <malloc.h>
#include <vector>

namespace {

void AppendIconRow(GtkListStore* store, const IconEntry& entry, const DecodedEntry& result,
                   bool linkStep, int row)
{
    bool coloured = linkStep && result.IsLink;
    gtk_list_store_insert_with_values(store, nullptr, -1,
        IconNameColumn, ShownText(entry.FileName).c_str(),
        IconPathColumn, ShownText(entry.FolderPath).c_str(),
        IconLinkColumn, ShownText(result.LinkTarget).c_str(),
        IconColourColumn, coloured ? LinkTextColour : nullptr,
        IconRawNameColumn, entry.FileName.c_str(),
        IconRawPathColumn, entry.FolderPath.c_str(),
        IconRawLinkColumn, result.LinkTarget.c_str(),
        IconRowColumn, row,
        -1);
}

} // namespace

GtkListStore* NewIconStore()
{
    static_assert(IconColumnCount == 9, "one type for each column");
    return gtk_list_store_new(IconColumnCount, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_STRING,
                              G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                              G_TYPE_STRING, G_TYPE_INT);
}

void AppendIconRows(GtkListStore* store, const IconEntries& entries, bool linkStep,
                    std::vector<ListedPicture>* pictures)
{
    PixelKeeping keeping;
    size_t firstRow = BeginShownRows(store, keeping);
    {
        DecodeRun run(entries, linkStep, 0, keeping);
        for (size_t i = 0; i < entries.size(); ++i) {
            DecodedEntry& result = run.WaitFor(i);
            if (pictures)
                pictures->push_back(ListedPictureOf(result));
            AppendIconRow(store, entries[i], result, linkStep, static_cast<int>(firstRow + i));
            AddShownRow(entries[i], result);
        }
    }
    // The workers' file buffers and decoder state were freed into their threads' own
    // arenas; without handing those pages back, every fill would leave some more behind.
    malloc_trim(0);
    EndShownRows();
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
    ForgetShownRows(store);
    gtk_list_store_clear(store);
    // The pictures were freed from many threads' arenas; hand the pages back now rather
    // than keeping them mapped until the next fill.
    malloc_trim(0);
}

// The rows of the icon list's model: one per icon entry, with its texts and the bytes they
// came from; the pictures they show are held beside them (shown_pictures.h).
#include "list/icon_rows.h"

#include "app/widgets/widget_text.h"
#include "list/core/decode_pool.h"
#include "list/shown_pictures.h"

#include <malloc.h>
#include <vector>

namespace {

// Every column but the picture, which stays null, and the colour, which is set only for a
// coloured row; the strings are copied once, by the store.
constexpr int RowColumns[] = {IconNameColumn,    IconPathColumn,    IconLinkColumn,    IconRawNameColumn,
                              IconRawPathColumn, IconRawLinkColumn, IconRowColumn,     IconColourColumn};
constexpr int RowColumnCount = sizeof RowColumns / sizeof RowColumns[0];

struct RowValues {
    GValue Values[RowColumnCount] = {};
    RowValues()
    {
        for (int i = 0; i < RowColumnCount - 2; ++i)
            g_value_init(&Values[i], G_TYPE_STRING);
        g_value_init(&Values[RowColumnCount - 2], G_TYPE_INT);
        g_value_init(&Values[RowColumnCount - 1], G_TYPE_STRING);
    }
    ~RowValues()
    {
        for (GValue& value : Values)
            g_value_unset(&value);
    }
    RowValues(const RowValues&) = delete;
    RowValues& operator=(const RowValues&) = delete;
};

// The values point at the texts; they must outlive the use of values.
int FillRowValues(RowValues& values, const IconEntry& entry, const IconRowTexts& texts, int row)
{
    GValue* value = values.Values;
    g_value_set_static_string(&value[0], texts.Name.c_str());
    g_value_set_static_string(&value[1], texts.Folder.c_str());
    g_value_set_static_string(&value[2], texts.Link.c_str());
    g_value_set_static_string(&value[3], entry.FileName.c_str());
    g_value_set_static_string(&value[4], entry.FolderPath.c_str());
    g_value_set_static_string(&value[5], texts.RawLink.c_str());
    g_value_set_int(&value[6], row);
    g_value_set_static_string(&value[7], texts.Coloured ? LinkTextColour : nullptr);
    return texts.Coloured ? RowColumnCount : RowColumnCount - 1;
}

} // namespace

IconRowTexts IconRowTextsOf(const IconEntry& entry, const DecodedEntry& result, bool linkStep,
                            const std::string* shownFolder)
{
    IconRowTexts texts;
    texts.Name = ShownText(entry.FileName);
    texts.Folder = shownFolder ? *shownFolder : ShownText(entry.FolderPath);
    texts.RawLink = result.LinkTarget;
    texts.Link = ShownText(result.LinkTarget);
    texts.Coloured = linkStep && result.IsLink;
    return texts;
}

// Rows are written on the GUI thread only; the values, which hold no string of their own,
// are set up once for all of them.
void AppendIconRow(GtkListStore* store, const IconEntry& entry, const IconRowTexts& texts, int row)
{
    static RowValues values;
    int count = FillRowValues(values, entry, texts, row);
    gtk_list_store_insert_with_valuesv(store, nullptr, -1, const_cast<int*>(RowColumns), values.Values, count);
}

void SetIconRow(GtkListStore* store, GtkTreeIter* iter, const IconEntry& entry, const IconRowTexts& texts,
                int row)
{
    RowValues values;
    FillRowValues(values, entry, texts, row);
    // the colour is always set here, so that a row that stops being a link loses it
    gtk_list_store_set_valuesv(store, iter, const_cast<int*>(RowColumns), values.Values, RowColumnCount);
}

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
            AppendIconRow(store, entries[i], IconRowTextsOf(entries[i], result, linkStep),
                          static_cast<int>(firstRow + i));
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

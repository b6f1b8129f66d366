// The rows of the icon list's model: one per icon entry, with its texts and the bytes they
// came from; the pictures they show are held beside them (shown_pictures.h).
#include "list/icon_rows.h"

#include "app/widgets/gui_thread.h"
#include "app/widgets/widget_text.h"
#include "list/core/decode_pool.h"
#include "list/shown_pictures.h"

#include <malloc.h>
#include <vector>

namespace {

// A row's values: its index, then its strings. The picture stays null; a raw column is
// written only where the file system's bytes differ from the text shown, and the colour
// only for a coloured row, unless every column is to be written.
constexpr int RowColumnCount = 8;

struct RowValues {
    int Columns[RowColumnCount] = {};
    GValue Values[RowColumnCount] = {};
    RowValues()
    {
        g_value_init(&Values[0], G_TYPE_INT);
        for (int i = 1; i < RowColumnCount; ++i)
            g_value_init(&Values[i], G_TYPE_STRING);
    }
    ~RowValues()
    {
        for (GValue& value : Values)
            g_value_unset(&value);
    }
    RowValues(const RowValues&) = delete;
    RowValues& operator=(const RowValues&) = delete;
};

// The column's value at the next place, unless it is null and null need not be written.
void AddString(RowValues& values, int& count, int column, const char* text, bool allColumns)
{
    if (!text && !allColumns)
        return;
    values.Columns[count] = column;
    g_value_set_static_string(&values.Values[count], text);
    ++count;
}

// The raw bytes, or null where they are the shown text itself.
const char* RawOrNull(const std::string& raw, const std::string& shown)
{
    return raw == shown ? nullptr : raw.c_str();
}

// The values point at the texts; they must outlive the use of values. Returns how many
// columns are to be written.
int FillRowValues(RowValues& values, const IconEntry& entry, const IconRowTexts& texts, int row,
                  bool allColumns)
{
    values.Columns[0] = IconRowColumn;
    g_value_set_int(&values.Values[0], row);
    int count = 1;
    AddString(values, count, IconNameColumn, texts.Name.c_str(), allColumns);
    AddString(values, count, IconPathColumn, texts.Folder.c_str(), allColumns);
    AddString(values, count, IconLinkColumn, texts.Link.c_str(), allColumns);
    AddString(values, count, IconRawNameColumn, RawOrNull(entry.FileName, texts.Name), allColumns);
    AddString(values, count, IconRawPathColumn, RawOrNull(entry.FolderPath, texts.Folder), allColumns);
    AddString(values, count, IconRawLinkColumn, RawOrNull(texts.RawLink, texts.Link), allColumns);
    AddString(values, count, IconColourColumn, texts.Coloured ? LinkTextColour : nullptr, allColumns);
    return count;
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
    int count = FillRowValues(values, entry, texts, row, false);
    gtk_list_store_insert_with_valuesv(store, nullptr, -1, values.Columns, values.Values, count);
}

void SetIconRow(GtkListStore* store, GtkTreeIter* iter, const IconEntry& entry, const IconRowTexts& texts,
                int row)
{
    RowValues values;
    // every column is written, null ones too, so that a row that stops being a link loses
    // its colour and a raw column that now equals its text loses the bytes it held
    int count = FillRowValues(values, entry, texts, row, true);
    gtk_list_store_set_valuesv(store, iter, values.Columns, values.Values, count);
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
    AssertGuiThread();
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

std::string IconRowRawText(GtkTreeModel* model, GtkTreeIter* iter, int rawColumn)
{
    gchar* raw = nullptr;
    gchar* shown = nullptr;
    gtk_tree_model_get(model, iter, rawColumn, &raw, ShownColumnOf(rawColumn), &shown, -1);
    const gchar* bytes = raw ? raw : shown;
    std::string result = bytes ? bytes : "";
    g_free(raw);
    g_free(shown);
    return result;
}

void ReleaseIconRows(GtkListStore* store)
{
    AssertGuiThread();
    ForgetShownRows(store);
    gtk_list_store_clear(store);
    // The pictures were freed from many threads' arenas; hand the pages back now rather
    // than keeping them mapped until the next fill.
    malloc_trim(0);
}

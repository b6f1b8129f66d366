// The reference look: GTK's stock cells over rows that hold their whole pictures.
#include "reference_look.h"

#include "app/main_window.h"
#include "app/widgets/picture_pixbuf.h"
#include "list/core/decode_pool.h"
#include "list/icon_rows.h"
#include "list/icon_store.h"

#include <algorithm>
#include <climits>

namespace {

const char* const WholePicturesKey = "glimmer-reference-rows";

// Which rows of a store still wait for their pictures: they are only ever appended.
struct WaitingRows {
    GtkListStore* Store = nullptr;
    int From = INT_MAX;
    guint Idle = 0;
};

void FreeWaitingRows(gpointer data)
{
    WaitingRows* waiting = static_cast<WaitingRows*>(data);
    if (waiting->Idle)
        g_source_remove(waiting->Idle);
    delete waiting;
}

void PutWholePictures(WaitingRows& waiting)
{
    GtkTreeModel* model = GTK_TREE_MODEL(waiting.Store);
    int rows = gtk_tree_model_iter_n_children(model, nullptr);
    int from = waiting.From;
    waiting.From = INT_MAX;
    if (from >= rows)
        return;
    IconEntries entries;
    for (int row = from; row < rows; ++row) {
        GtkTreeIter iter;
        gtk_tree_model_iter_nth_child(model, &iter, nullptr, row);
        entries.push_back({IconRowRawText(model, &iter, IconRawPathColumn), IconRowRawText(model, &iter, IconRawNameColumn)});
    }
    DecodeRun run(entries, false, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        GdkPixbuf* picture = TakeDecodedPicture(run.WaitFor(i).Image);
        if (!picture)
            continue;
        GtkTreeIter iter;
        gtk_tree_model_iter_nth_child(model, &iter, nullptr, from + static_cast<int>(i));
        gtk_list_store_set(waiting.Store, &iter, IconPictureColumn, picture, -1);
        g_object_unref(picture);
    }
}

gboolean OnRowsWaiting(gpointer data)
{
    WaitingRows* waiting = static_cast<WaitingRows*>(data);
    waiting->Idle = 0;
    PutWholePictures(*waiting);
    return FALSE;
}

// Runs before GTK sizes or draws the new rows: their idles have lower priorities.
void OnRowInserted(GtkTreeModel*, GtkTreePath* path, GtkTreeIter*, gpointer data)
{
    WaitingRows* waiting = static_cast<WaitingRows*>(data);
    waiting->From = std::min(waiting->From, gtk_tree_path_get_indices(path)[0]);
    if (!waiting->Idle)
        waiting->Idle = g_idle_add_full(G_PRIORITY_HIGH, OnRowsWaiting, waiting, nullptr);
}

void OnRowDeleted(GtkTreeModel* model, GtkTreePath*, gpointer data)
{
    WaitingRows* waiting = static_cast<WaitingRows*>(data);
    waiting->From = std::min(waiting->From, gtk_tree_model_iter_n_children(model, nullptr));
}

// GTK 2 drops a cell data function's data without its destroy function when a column is
// cleared; unset first, the program's cells free what they were given.
void ClearColumn(GtkTreeViewColumn* column)
{
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    for (GList* cell = cells; cell; cell = cell->next)
        gtk_tree_view_column_set_cell_data_func(column, GTK_CELL_RENDERER(cell->data), nullptr, nullptr, nullptr);
    g_list_free(cells);
    gtk_tree_view_column_clear(column);
}

// A fill may give the view a store of its own, filled before it is shown.
void OnModelChanged(GObject* view, GParamSpec*, gpointer)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    if (GTK_IS_LIST_STORE(model))
        GiveRowsWholePictures(GTK_LIST_STORE(model));
}

void PackStockText(GtkTreeViewColumn* column, int textColumn)
{
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    gtk_tree_view_column_pack_start(column, cell, TRUE);
    // text, never markup: a file named <b>x.png shows those characters
    gtk_tree_view_column_set_attributes(column, cell, "text", textColumn, "foreground", IconColourColumn, nullptr);
}

} // namespace

void GiveRowsWholePictures(GtkListStore* store)
{
    if (g_object_get_data(G_OBJECT(store), WholePicturesKey))
        return;
    WaitingRows* waiting = new WaitingRows;
    waiting->Store = store;
    g_object_set_data_full(G_OBJECT(store), WholePicturesKey, waiting, FreeWaitingRows);
    g_signal_connect(store, "row-inserted", G_CALLBACK(OnRowInserted), waiting);
    g_signal_connect(store, "row-deleted", G_CALLBACK(OnRowDeleted), waiting);
    // rows it holds already wait too
    if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr) > 0) {
        waiting->From = 0;
        waiting->Idle = g_idle_add_full(G_PRIORITY_HIGH, OnRowsWaiting, waiting, nullptr);
    }
}

void FinishWholePictures(GtkTreeModel* model)
{
    gpointer waiting = g_object_get_data(G_OBJECT(model), WholePicturesKey);
    if (waiting)
        PutWholePictures(*static_cast<WaitingRows*>(waiting));
}

// The columns keep their titles and sizing; only their cells change.
void UseReferenceLook()
{
    GtkTreeView* view = GTK_TREE_VIEW(Ui.IconList);
    GtkTreeViewColumn* icon = gtk_tree_view_get_column(view, 0);
    ClearColumn(icon);
    GtkCellRenderer* picture = gtk_cell_renderer_pixbuf_new();
    gtk_tree_view_column_pack_start(icon, picture, FALSE);
    gtk_tree_view_column_set_attributes(icon, picture, "pixbuf", IconPictureColumn, nullptr);
    PackStockText(icon, IconNameColumn);
    const int texts[] = {IconPathColumn, IconLinkColumn};
    for (int i = 0; i < 2; ++i) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(view, i + 1);
        ClearColumn(column);
        PackStockText(column, texts[i]);
    }
    GiveRowsWholePictures(Ui.IconStore);
    g_signal_connect(Ui.IconList, "notify::model", G_CALLBACK(OnModelChanged), nullptr);
}

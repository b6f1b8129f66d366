// The pictures of the rows on screen, held under a budget and decoded again on demand.
#include "list/shown_pictures.h"

#include "app/widgets/gui_thread.h"
#include "list/core/picture_loader.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The first pass keeps the pixels of the rows a fill shows first, so that they are drawn
// at once; every other picture is only checked and measured.
constexpr size_t FirstShownRows = 64;
constexpr size_t FirstShownLimit = 1u << 20;

enum RowState : unsigned char { NotDrawn, Drawn, Gone };

// What the picture cells draw from; all of it lives on the GUI thread.
struct ShownPictures {
    // by row, what the loader is built from; the loader holds them from then on
    std::vector<PictureSource> Sources;
    std::vector<unsigned char> States;    // RowState by row
    std::vector<std::pair<size_t, PicturePtr>> Kept;   // pixels of the batch being added
    std::unique_ptr<PictureLoader> Loader;
    GtkListStore* Store = nullptr;        // whose rows these are; weak
    GtkWidget* View = nullptr;            // where the cells draw; weak
    size_t ShownFirst = 1;
    size_t ShownLast = 0;
};

ShownPictures Shown;
// the sizes of the rows shown before their batch is (ShowSizesAhead)
const std::vector<ListedPicture>* SizesAhead = nullptr;

const std::vector<PictureSource>& Sources()
{
    return Shown.Loader ? Shown.Loader->Sources() : Shown.Sources;
}

void ReleaseHeldPicture(guchar*, gpointer holder)
{
    delete static_cast<PicturePtr*>(holder);
}

// The pixbuf shares the cached pixels and keeps them alive for as long as it lives.
GdkPixbuf* PixbufOf(const PicturePtr& picture)
{
    if (!picture)
        return nullptr;
    const DecodedImage& image = picture->Image;
    PicturePtr* holder = new PicturePtr(picture);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(image.Pixels, GDK_COLORSPACE_RGB, image.HasAlpha, 8,
                                                 image.Width, image.Height, image.RowStride,
                                                 ReleaseHeldPicture, holder);
    if (!pixbuf)
        delete holder;
    return pixbuf;
}

PictureSource SourceOf(const IconEntry& entry, const DecodedEntry& result)
{
    PictureSource source;
    source.Entry = entry;
    source.ReadStamp = result.ReadStamp;
    source.Width = result.Image.Width;
    source.Height = result.Image.Height;
    source.HasAlpha = result.Image.HasAlpha;
    return source;
}

// The row's pixels, when the decoding kept them, are taken over.
void AddRow(std::vector<PictureSource>& sources, std::vector<std::pair<size_t, PicturePtr>>& kept,
            const IconEntry& entry, DecodedEntry& result)
{
    sources.push_back(SourceOf(entry, result));
    if (result.Image.Pixels)
        kept.emplace_back(sources.size() - 1, std::make_shared<const Picture>(result.Image));
}

gboolean OnPicturesArrived(gpointer);

// Runs on a worker thread: only GLib's thread-safe wake-up of the GUI thread's loop.
void WakeForArrivedPictures()
{
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, OnPicturesArrived, nullptr, nullptr);
}

void StartLoader()
{
    // the loader holds its pixels in flight to a budget of its own, whatever the threads
    unsigned threads = WorkerThreadCount(Shown.Sources.size());
    Shown.Loader.reset();
    Shown.Loader.reset(
        new PictureLoader(std::move(Shown.Sources), PicturePixelBudget, threads, WakeForArrivedPictures));
    Shown.Sources = std::vector<PictureSource>();
    for (auto& picture : Shown.Kept)
        Shown.Loader->Cache().Insert(picture.first, std::move(picture.second));
    Shown.Kept.clear();
    Shown.ShownFirst = 1;
    Shown.ShownLast = 0;
}

bool RowInView(GtkTreeView* view, size_t& first, size_t& last)
{
    GtkTreePath* start = nullptr;
    GtkTreePath* end = nullptr;
    if (!gtk_tree_view_get_visible_range(view, &start, &end))
        return false;
    first = static_cast<size_t>(gtk_tree_path_get_indices(start)[0]);
    last = static_cast<size_t>(gtk_tree_path_get_indices(end)[0]);
    // GTK counts a row that ends exactly at the top of the view as visible, and never
    // draws it
    GdkRectangle area;
    gtk_tree_view_get_background_area(view, start, nullptr, &area);
    if (area.y + area.height <= 0 && first < last)
        ++first;
    gtk_tree_path_free(start);
    gtk_tree_path_free(end);
    return first <= last;
}

// Waking the GUI thread is drawing, not a user action: the pictures that arrived are
// drawn again where they are in view, and nothing is queued for the dispatcher.
gboolean OnPicturesArrived(gpointer)
{
    if (!Shown.Loader)
        return FALSE;
    std::vector<size_t> arrived;
    std::vector<size_t> gone;
    Shown.Loader->TakeDelivered(arrived, gone);
    for (size_t row : gone)
        Shown.States[row] = Gone;
    for (size_t row : arrived)
        Shown.States[row] = NotDrawn;
    size_t first = 0;
    size_t last = 0;
    if (!Shown.View || !RowInView(GTK_TREE_VIEW(Shown.View), first, last))
        return FALSE;
    // the few rows in view are drawn again whole, which costs less than finding each
    // arrived row's area
    GdkWindow* bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(Shown.View));
    for (size_t row : arrived)
        if (bin && row >= first && row <= last) {
            gdk_window_invalidate_rect(bin, nullptr, FALSE);
            break;
        }
    return FALSE;
}

void WatchView(GtkWidget* view)
{
    if (Shown.View == view)
        return;
    if (Shown.View)
        g_object_remove_weak_pointer(G_OBJECT(Shown.View), reinterpret_cast<gpointer*>(&Shown.View));
    Shown.View = view;
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&Shown.View));
}

void ForgetPictures()
{
    Shown.Loader.reset();
    Shown.Kept.clear();
    Shown.Sources.clear();
    Shown.Sources.shrink_to_fit();
    Shown.States.clear();
    Shown.States.shrink_to_fit();
}

void OnStoreGone(gpointer, GObject*)
{
    Shown.Store = nullptr;
    ForgetPictures();
}

// Rows are numbered from the first row of their store; another store starts afresh.
void UseStore(GtkListStore* store)
{
    if (Shown.Store == store)
        return;
    if (Shown.Store)
        g_object_weak_unref(G_OBJECT(Shown.Store), OnStoreGone, nullptr);
    ForgetPictures();
    Shown.Store = store;
    g_object_weak_ref(G_OBJECT(store), OnStoreGone, nullptr);
}

bool Drawable(size_t row)
{
    return Shown.Loader && row < Sources().size() && Shown.States[row] != Gone && Sources()[row].Width > 0;
}

} // namespace

PixelKeeping ShownKeeping(size_t firstRow)
{
    PixelKeeping keeping;
    keeping.Rows = firstRow < FirstShownRows ? FirstShownRows - firstRow : 0;
    keeping.Limit = FirstShownLimit;
    return keeping;
}

void AddToBatch(ShownRowsBatch& batch, const IconEntry& entry, DecodedEntry& result)
{
    AddRow(batch.Sources, batch.Kept, entry, result);
}

void ShowBatch(GtkListStore* store, ShownRowsBatch& batch)
{
    AssertGuiThread();
    SizesAhead = nullptr;
    UseStore(store);
    ForgetPictures();
    Shown.Sources = std::move(batch.Sources);
    Shown.Kept = std::move(batch.Kept);
    batch = ShownRowsBatch();
    EndShownRows();
}

size_t BeginShownRows(GtkListStore* store, PixelKeeping& keeping)
{
    UseStore(store);
    // the rows are added to those of the store; a new loader takes them all at the end
    if (Shown.Loader) {
        Shown.Sources = Shown.Loader->Sources();
        Shown.Loader.reset();
    }
    size_t firstRow = Shown.Sources.size();
    keeping = ShownKeeping(firstRow);
    return firstRow;
}

void AddShownRow(const IconEntry& entry, DecodedEntry& result)
{
    AddRow(Shown.Sources, Shown.Kept, entry, result);
}

void EndShownRows()
{
    Shown.States.resize(Shown.Sources.size(), NotDrawn);
    StartLoader();
}

void ForgetShownRows(GtkListStore* store)
{
    AssertGuiThread();
    if (store == Shown.Store)
        ForgetPictures();
}

bool IconPicturesPending()
{
    size_t first = 0;
    size_t last = 0;
    if (!Shown.Loader || !Shown.View || !gtk_widget_get_mapped(Shown.View) ||
        !RowInView(GTK_TREE_VIEW(Shown.View), first, last))
        return false;
    last = std::min(last, Sources().size() - 1);
    for (size_t row = first; row <= last; ++row)
        if (Sources()[row].Width > 0 && Shown.States[row] != Gone &&
            (Shown.States[row] != Drawn || !Shown.Loader->Cache().Holds(row)))
            return true;
    return false;
}

size_t IconPictureBytesHeld()
{
    return Shown.Loader ? Shown.Loader->Cache().HeldBytes() : 0;
}

GdkPixbuf* HeldIconPicture(int row)
{
    if (row < 0 || !Drawable(static_cast<size_t>(row)))
        return nullptr;
    return PixbufOf(Shown.Loader->Cache().Find(static_cast<size_t>(row)));
}

void ShowSizesAhead(const std::vector<ListedPicture>* sizes)
{
    AssertGuiThread();
    SizesAhead = sizes;
}

bool IconPictureSize(int row, int& width, int& height)
{
    if (SizesAhead) {
        if (row < 0 || static_cast<size_t>(row) >= SizesAhead->size())
            return false;
        const ListedPicture& picture = (*SizesAhead)[static_cast<size_t>(row)];
        width = picture.Width;
        height = picture.Height;
        return picture.Width > 0;
    }
    if (row < 0 || static_cast<size_t>(row) >= Sources().size())
        return false;
    const PictureSource& source = Sources()[static_cast<size_t>(row)];
    width = source.Width;
    height = source.Height;
    return source.Width > 0;
}

GdkPixbuf* IconPictureToDraw(int row, GtkWidget* view)
{
    // a store whose rows are still being read is drawn without pictures: the pixels held
    // are those of the rows shown before
    if (SizesAhead || row < 0 || !Drawable(static_cast<size_t>(row)))
        return nullptr;
    size_t index = static_cast<size_t>(row);
    WatchView(view);
    size_t first = index;
    size_t last = index;
    RowInView(GTK_TREE_VIEW(view), first, last);
    first = std::min(first, index);
    last = std::max(last, index);
    GdkPixbuf* picture = HeldIconPicture(row);
    if (!picture || first != Shown.ShownFirst || last != Shown.ShownLast) {
        Shown.ShownFirst = first;
        Shown.ShownLast = last;
        Shown.Loader->Show(first, last);
    }
    Shown.States[index] = picture ? Drawn : NotDrawn;
    return picture;
}

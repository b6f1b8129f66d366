// The pictures of the rows on screen: held under a budget, fetched by a loader for the rows
// in view and around them, and drawn again where they arrive.
#pragma once
#include "list/core/decode_pool.h"
#include "scan/core/walker.h"

#include "list/core/picture_loader.h"

#include <gtk/gtk.h>
#include <utility>
#include <vector>

// The pixels of pictures held for drawing, beyond those of the rows on screen.
constexpr size_t PicturePixelBudget = 96u << 20;

// What the picture cells of a batch of rows draw from: the size each row's file gave, and
// the pixels kept so that the first rows are drawn at once, by row from the batch's first.
struct ShownRowsBatch {
    std::vector<PictureSource> Sources;
    std::vector<std::pair<size_t, PicturePtr>> Kept;
};
// Which pictures the decoding keeps for a batch whose first row is firstRow of its store.
PixelKeeping ShownKeeping(size_t firstRow);
// What the decoding learnt of the batch's next row; its pixels, when kept, are taken over.
// Any thread may build a batch.
void AddToBatch(ShownRowsBatch& batch, const IconEntry& entry, DecodedEntry& result);
// The batch's rows are all the rows of store from now on; the loader starts over them.
void ShowBatch(GtkListStore* store, ShownRowsBatch& batch);

// Starts a batch of rows appended to store: the row number of the first, and which of
// their pictures the decoding keeps so that they are drawn at once. Another store than
// the last starts afresh from row 0.
size_t BeginShownRows(GtkListStore* store, PixelKeeping& keeping);
// What the decoding learnt of one appended row; its pixels, when kept, are held at once.
void AddShownRow(const IconEntry& entry, DecodedEntry& result);
// Ends the batch: the loader starts over all rows of the store.
void EndShownRows();
// Drops every picture of store's rows, as its rows go.
void ForgetShownRows(GtkListStore* store);

// True while a row in view of the icon list has a picture that has not been drawn since
// its pixels arrived (or since the list was filled).
bool IconPicturesPending();
// The bytes of pixels held for drawing.
size_t IconPictureBytesHeld();
// The pixels held now for row, as a new reference, or null when none are held.
GdkPixbuf* HeldIconPicture(int row);

// Until the next ShowBatch: the pictures' sizes of the rows of a store the view shows while
// its rows are still being read, by row, for the rows written into it (null: none). sizes
// must live until then.
void ShowSizesAhead(const std::vector<ListedPicture>* sizes);
// For the list's picture cell. The size of row's picture; false when it has none.
bool IconPictureSize(int row, int& width, int& height);
// The pixels to draw for row in view, as a new reference, or null when they are not held:
// then they are fetched, with the rows around those in view, and view is redrawn where
// they arrive.
GdkPixbuf* IconPictureToDraw(int row, GtkWidget* view);

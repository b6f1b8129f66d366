// The rows of the icon list's model: one per icon entry, with its picture's size, and the
// pictures of the rows on screen, held under a budget and decoded again on demand.
#pragma once
#include "list/icon_store.h"
#include "audit/core/row_findings.h"
#include "scan/core/walker.h"

#include <gtk/gtk.h>
#include <string>

// The pixels of pictures held for drawing, beyond those of the rows on screen.
constexpr size_t PicturePixelBudget = 96u << 20;

// A list store with the columns of IconStoreColumn.
GtkListStore* NewIconStore();
// Appends one row per entry, in entry order. The files are read on all cores while the
// rows are being added; each row learns whether its file gives a picture and its size.
// With linkStep, a symbolic link gets LinkTextColour and its target. In the reference
// look every row keeps its whole picture as a pixbuf instead. pictures, when given,
// receives what the reading learnt of each entry, for the theme audit.
void AppendIconRows(GtkListStore* store, const IconEntries& entries, bool linkStep,
                    std::vector<ListedPicture>* pictures = nullptr);
// The text of one string column of a row; "" where it is null.
std::string IconRowText(GtkTreeModel* model, GtkTreeIter* iter, int column);
// Removes every row, and with the rows their pictures.
void ReleaseIconRows(GtkListStore* store);

// The size of a row's picture as the first pass saw it; false when it has none.
bool IconRowPictureSize(GtkTreeModel* model, GtkTreeIter* iter, int& width, int& height);
// The row's pixels as held now, as a new reference, or null when none are held.
GdkPixbuf* IconRowPicture(GtkTreeModel* model, GtkTreeIter* iter);
// True while a row in view of the icon list has a picture that has not been drawn since
// its pixels arrived (or since the list was filled).
bool IconPicturesPending();
// The bytes of pixels held for drawing.
size_t IconPictureBytesHeld();

// For the list's picture cell. The size of row's picture; false when it has none.
bool IconPictureSize(int row, int& width, int& height);
// The pixels to draw for row in view, as a new reference, or null when they are not held:
// then they are fetched, with the rows around those in view, and view is redrawn where
// they arrive.
GdkPixbuf* IconPictureToDraw(int row, GtkWidget* view);

// The rows of the icon list's model: one per icon entry, with its decoded picture.
#pragma once
#include "list/icon_store.h"
#include "scan/core/walker.h"

#include <gtk/gtk.h>
#include <string>

// A list store with the columns of IconStoreColumn.
GtkListStore* NewIconStore();
// Appends one row per entry, in entry order. The pictures are decoded on all cores while
// the rows are being added; each row's pixbuf owns its decoded pixels. With linkStep, a
// symbolic link gets LinkTextColour and its target.
void AppendIconRows(GtkListStore* store, const IconEntries& entries, bool linkStep);
// The text of one string column of a row; "" where it is null.
std::string IconRowText(GtkTreeModel* model, GtkTreeIter* iter, int column);
// Removes every row, and with the rows their pictures.
void ReleaseIconRows(GtkListStore* store);
// True while the picture of a row on screen is not drawn yet.
bool IconPicturesPending();

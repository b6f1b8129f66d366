// The rows of the icon list's model: one per icon entry, with its texts and the bytes they
// came from; the pictures they show are held beside them (shown_pictures.h).
#pragma once
#include "list/icon_store.h"
#include "list/shown_pictures.h"
#include "audit/core/row_findings.h"
#include "scan/core/walker.h"

#include <gtk/gtk.h>
#include <string>

// A list store with the columns of IconStoreColumn.
GtkListStore* NewIconStore();
// Appends one row per entry, in entry order. The files are read on all cores while the
// rows are being added; each row learns whether its file gives a picture and its size.
// With linkStep, a symbolic link gets LinkTextColour and its target. pictures, when
// given, receives what the reading learnt of each entry, for the theme audit.
void AppendIconRows(GtkListStore* store, const IconEntries& entries, bool linkStep,
                    std::vector<ListedPicture>* pictures = nullptr);
// The text of one string column of a row; "" where it is null.
std::string IconRowText(GtkTreeModel* model, GtkTreeIter* iter, int column);
// Removes every row, and with the rows their pictures.
void ReleaseIconRows(GtkListStore* store);

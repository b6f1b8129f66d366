// The rows of the icon list's model: one per icon entry, with its texts and the bytes they
// came from; the pictures they show are held beside them (shown_pictures.h).
#pragma once
#include "list/core/decode_pool.h"
#include "list/icon_store.h"
#include "list/shown_pictures.h"
#include "audit/core/row_findings.h"
#include "scan/core/walker.h"

#include <gtk/gtk.h>
#include <string>

// A row's texts as shown, in the widgets' UTF-8, and the link's own bytes: made on any
// thread, ahead of the row.
struct IconRowTexts {
    std::string Name, Folder, Link;
    std::string RawLink;
    bool Coloured = false;   // LinkTextColour
};
// With linkStep, a symbolic link gets LinkTextColour and its target. shownFolder, when
// given, is the folder as shown, known already.
IconRowTexts IconRowTextsOf(const IconEntry& entry, const DecodedEntry& result, bool linkStep,
                            const std::string* shownFolder = nullptr);
// Appends the row of entry, the store's row-th, with its texts; a raw column is left null
// where its bytes are the text shown.
void AppendIconRow(GtkListStore* store, const IconEntry& entry, const IconRowTexts& texts, int row);
// Writes the texts of entry into the row at iter, the colour included; a raw column whose
// bytes are now the text shown becomes null.
void SetIconRow(GtkListStore* store, GtkTreeIter* iter, const IconEntry& entry, const IconRowTexts& texts,
                int row);

// A list store with the columns of IconStoreColumn.
GtkListStore* NewIconStore();
// Appends one row per entry, in entry order. The files are read on all cores while the
// rows are being added; each row learns whether its file gives a picture and its size.
// With linkStep, a symbolic link gets LinkTextColour and its target. pictures, when
// given, receives what the reading learnt of each entry. The window fills its list through
// fill.h; only the tests and the fill benchmark call this.
void AppendIconRows(GtkListStore* store, const IconEntries& entries, bool linkStep,
                    std::vector<ListedPicture>* pictures = nullptr);
// The text of one string column of a row; "" where it is null.
std::string IconRowText(GtkTreeModel* model, GtkTreeIter* iter, int column);
// The file system's bytes of one raw column of a row (IconRawNameColumn, ...): the
// column's own where it holds them, else the shown text, which they equal.
std::string IconRowRawText(GtkTreeModel* model, GtkTreeIter* iter, int rawColumn);
// Removes every row, and with the rows their pictures.
void ReleaseIconRows(GtkListStore* store);

// The size drop-down: filled from the base folder's subfolders, selected by text.
#pragma once
#include <gtk/gtk.h>
#include <string>

enum SizeEntryResult { SizeEntryNone, SizeEntryExact, SizeEntryFallback };

void FillSizeCombo();
// Pops up the drop-down's list, as a press on its face does; nothing when it is up.
void PopUpSizeList();
// Selects the first item equal to text, else the first item; says which it was.
SizeEntryResult SelectSizeEntry(GtkWidget* combo, const std::string& text);
// The folder name behind the selected item, the file system's own bytes; false with none.
bool SelectedSizeFolder(std::string& name);

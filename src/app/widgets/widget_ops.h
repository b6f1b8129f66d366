// Changes the program makes to its own widgets, muted so that they raise no events.
#pragma once
#include <gtk/gtk.h>
#include <string>

// The entries' "changed" handler, named by the signal handlers when they connect it: a text
// the program sets is kept from it too, so that it does not count as typed.
extern GCallback EntryChangeHandler;
void SetEntryTextMuted(GtkWidget* entry, const std::string& utf8);
void SetComboActiveMuted(GtkWidget* combo, int index);
// The entry's text as GTK holds it, in UTF-8. The search compares it with the names as the
// list shows them, which are UTF-8 too; decoded into one byte a character, a name with
// letters beyond Latin-1 could not be found.
std::string EntryText(GtkWidget* entry);
// The name a screen reader gives a widget that shows only a picture.
void SetAccessibleName(GtkWidget* widget, const char* name);

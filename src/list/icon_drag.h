// Dragging a row out of the icon list: the file as a URI, its path as text, its picture
// under the pointer.
#pragma once
#include <gtk/gtk.h>

// Starts the drag of row while the first button is still held, and keeps what a drop will
// be given; nothing when the button is up by now or the row is gone.
void BeginIconDrag(int row);
// Fills a drop target's request with what BeginIconDrag kept. GTK asks inside its signal
// and takes the answer when the handler returns, so the handler calls this directly.
void AnswerIconDrag(GtkSelectionData* selection, guint info);

// The face of the size drop-down while it pops up a list: a cell view of its own that shows
// the selected item alone, so that no size request of the drop-down measures every item.
#pragma once
#include <gtk/gtk.h>

// Puts the face in place of GTK's own; the drop-down must already pop up a list and have
// no model. Does nothing when the face is there.
void AddSizeFace(GtkWidget* combo);
// Gives GTK its own face back; the drop-down must have no model yet. Does nothing without
// the face.
void RemoveSizeFace(GtkWidget* combo);
// The face shows the items of model (null: none), the selected one among them.
void SetSizeFaceModel(GtkWidget* combo, GtkTreeModel* model);
// The face's cell view, or null while GTK's own face is shown.
GtkWidget* SizeFaceView();

// The reference look the program's own is measured and compared against: GTK's stock text
// and pixbuf cells, every row holding its whole picture as a pixbuf, as a plain GTK list
// would. Built by the tests and benchmarks on top of the program's own rows.
#pragma once
#include <gtk/gtk.h>

// The open window's icon list in the reference look: its columns draw with the stock
// cells, and every row its store gets from now on is given its whole picture before it
// is drawn.
void UseReferenceLook();
// Every row added to store from now on is given its whole picture, decoded on all cores
// in a high-priority idle after the rows arrive, or at once by FinishWholePictures.
void GiveRowsWholePictures(GtkListStore* store);
// The rows of model still waiting for their whole pictures get them now; nothing for a
// store that GiveRowsWholePictures was not called on.
void FinishWholePictures(GtkTreeModel* model);

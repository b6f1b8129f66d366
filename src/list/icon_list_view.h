// The list view of icons: its columns and cells, over the icon store.
#pragma once

// Builds the view; its signals are connected by the window that holds it.
void CreateIconList();
// Rows come and go while the view is detached from its model, so the view does not
// update itself once for every row; Attach gives it Ui.IconStore again.
void DetachIconStore();
void AttachIconStore();
// The view shows Ui.IconStore, new rows from the first, its automatic columns fitted to them.
void ShowIconStoreFromTop();
// A fill's new store, as the fill writes its rows: the view sizes them as they come
// (SizeUnsizedRows), its automatic columns fitted anew unless it never showed rows before.
void ShowNewIconStore();
// The view sizes the rows it has not sized yet, for GTK's own slice of time at most, now
// rather than once the loop is idle: for a tick that writes rows into a store the view
// shows already, while nothing is drawn.
void SizeUnsizedRows();
// After the tooltips: the first two columns fit their contents and cannot be resized.
void SetIconListSizing();

// The list view of icons: its columns and cells, over the icon store.
#pragma once

// Builds the view; its signals are connected by the window that holds it.
void CreateIconList();
// After the tooltips: the first two columns fit their contents and cannot be resized.
void SetIconListSizing();

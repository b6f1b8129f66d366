// The main window, its widgets and their layout.
#pragma once
#include "app/widgets/main_widgets.h"

#include <gtk/gtk.h>

// LinkToggle is pressed when the window opens: the start-up fill includes links.
constexpr bool LinksShownAtStart = true;

void OpenMainWindow();
void CreateIconPopupMenu();
// Moves and sizes what follows the window's size to Ui.LastWidth and Ui.LastHeight.
void RelayoutMainWindow();

// The sizes window's signal handlers: each only queues an event for the dispatcher.
#pragma once
#include <gtk/gtk.h>

void ConnectSizesWindowSignals(GtkWidget* window);
// A picture's box, the column's number from 0.
void ConnectSizesPictureSignals(GtkWidget* pictureBox, int column);
void ConnectSizesMenuItemSignals(GtkWidget* pathItem);

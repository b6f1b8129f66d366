// The signal handlers: each only queues an event for the dispatcher.
#pragma once
#include "app/core/event_queue.h"

#include <gtk/gtk.h>

void ConnectMainWindowSignals();
void ConnectEntrySignals(GtkWidget* entry, WidgetId id);
void ConnectComboSignals();
void ConnectButtonSignals(GtkWidget* button, WidgetId id);
void ConnectIconListSignals();
void ConnectMenuItemSignals(GtkWidget* item, MenuItemId identifier);

void OnEntryIconPress(GtkEntry* entry, GtkEntryIconPosition position, GdkEvent* event, gpointer data);
void OnEntryChanged(GtkEditable* entry, gpointer id);

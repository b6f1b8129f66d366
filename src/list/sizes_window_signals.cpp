// The sizes window's signal handlers: each only queues an event for the dispatcher.
#include "list/sizes_window_signals.h"

#include "app/core/event_queue.h"
#include "app/core/key_rules.h"

namespace {

// The column whose picture the right button was pressed on, -1 for none.
int PressedColumn = -1;

gboolean OnSizesWindowDelete(GtkWidget*, GdkEvent*, gpointer)
{
    QueueEvent(EventKind::WidgetEvent, SizesWindowId, MainWindowId, WidgetEventType::Close, 0);
    return TRUE;
}

gboolean OnSizesWindowKeyPress(GtkWidget*, GdkEventKey* event, gpointer)
{
    KeyCommandId command =
        KeyCommandOf(event->keyval, event->state & gtk_accelerator_get_default_mod_mask(), KeyPlace::SizesWindow);
    if (command == NoKeyCommand)
        return FALSE;
    QueueEvent(EventKind::KeyCommand, command, MainWindowId, WidgetEventType::None, 0);
    return TRUE;
}

int ColumnOf(gpointer data)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

gboolean OnSizesPicturePress(GtkWidget*, GdkEventButton* event, gpointer column)
{
    PressedColumn = event->type == GDK_BUTTON_PRESS && event->button == 3 ? ColumnOf(column) : -1;
    return FALSE;
}

// As on the list: a right click is the right button pressed on the picture and released
// while the pointer is still over it.
gboolean OnSizesPictureRelease(GtkWidget* widget, GdkEventButton* event, gpointer column)
{
    bool pressedHere = PressedColumn == ColumnOf(column) && event->button == 3;
    PressedColumn = -1;
    int x = 0;
    int y = 0;
    gtk_widget_get_pointer(widget, &x, &y);
    if (pressedHere && x >= 0 && y >= 0 && x < widget->allocation.width && y < widget->allocation.height)
        QueueEvent(EventKind::WidgetEvent, SizesPictureId, MainWindowId, WidgetEventType::RightClick,
                   ColumnOf(column) + 1);
    return FALSE;
}

void OnSizesMenuItemActivate(GtkMenuItem*, gpointer)
{
    QueueEvent(EventKind::MenuChosen, SizesPathToClipboardItemId, MainWindowId, WidgetEventType::None, 0);
}

} // namespace

void ConnectSizesWindowSignals(GtkWidget* window)
{
    g_signal_connect(window, "delete-event", G_CALLBACK(OnSizesWindowDelete), nullptr);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnSizesWindowKeyPress), nullptr);
}

void ConnectSizesPictureSignals(GtkWidget* pictureBox, int column)
{
    gpointer data = reinterpret_cast<gpointer>(static_cast<intptr_t>(column));
    g_signal_connect(pictureBox, "button-press-event", G_CALLBACK(OnSizesPicturePress), data);
    g_signal_connect(pictureBox, "button-release-event", G_CALLBACK(OnSizesPictureRelease), data);
}

void ConnectSizesMenuItemSignals(GtkWidget* pathItem)
{
    g_signal_connect(pathItem, "activate", G_CALLBACK(OnSizesMenuItemActivate), nullptr);
}

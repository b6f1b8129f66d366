// The signal handlers: each only queues an event for the dispatcher.
#include "app/signal_handlers.h"

#include "app/core/click_rules.h"
#include "app/core/key_rules.h"
#include "app/main_window.h"
#include "app/widgets/widget_ops.h"
#include "list/icon_drag.h"

namespace {

WidgetEventType PendingIconListClick = WidgetEventType::None;
bool DragPossible = false;
double DragStartX = 0;
double DragStartY = 0;
// Characters inserted since the entry last reported a change.
int InsertedSinceChange = 0;

intptr_t IdOf(gpointer data)
{
    return reinterpret_cast<intptr_t>(data);
}

gpointer AsData(intptr_t id)
{
    return reinterpret_cast<gpointer>(id);
}

void QueueWidgetEvent(intptr_t source, WidgetEventType type)
{
    QueueEvent(EventKind::WidgetEvent, source, MainWindowId, type, 0);
}

gboolean OnMainWindowDelete(GtkWidget*, GdkEvent*, gpointer)
{
    QueueEvent(EventKind::CloseRequest, 0, MainWindowId, WidgetEventType::None, 0);
    return TRUE;
}

gboolean OnMainWindowConfigure(GtkWidget*, GdkEventConfigure* event, gpointer)
{
    if (event->width != Ui.LastWidth || event->height != Ui.LastHeight) {
        Ui.LastWidth = event->width;
        Ui.LastHeight = event->height;
        QueueEvent(EventKind::SizeChanged, 0, MainWindowId, WidgetEventType::None, 0);
    } else if (event->x != Ui.LastX || event->y != Ui.LastY) {
        QueueEvent(EventKind::WindowMoved, 0, MainWindowId, WidgetEventType::None, 0);
    }
    Ui.LastX = event->x;
    Ui.LastY = event->y;
    return FALSE;
}

gboolean OnWindowNotification(GtkWidget*, GdkEvent* event, gpointer)
{
    EventKind kind = EventKind::WindowPointer;
    switch (event->type) {
    case GDK_EXPOSE: kind = EventKind::WindowRepaint; break;
    case GDK_FOCUS_CHANGE: kind = EventKind::WindowFocus; break;
    case GDK_WINDOW_STATE: kind = EventKind::WindowState; break;
    default: break;
    }
    QueueEvent(kind, 0, MainWindowId, WidgetEventType::None, 0);
    return FALSE;
}

void ConnectWindowNotifications(GtkWidget* widget)
{
    for (const char* signal : {"expose-event", "focus-in-event", "focus-out-event", "window-state-event",
                               "motion-notify-event", "button-press-event", "button-release-event"})
        g_signal_connect(widget, signal, G_CALLBACK(OnWindowNotification), nullptr);
}

gboolean OnEntryFocusIn(GtkWidget*, GdkEvent*, gpointer id)
{
    QueueWidgetEvent(IdOf(id), WidgetEventType::FocusIn);
    return FALSE;
}

gboolean OnEntryFocusOut(GtkWidget*, GdkEvent*, gpointer id)
{
    QueueWidgetEvent(IdOf(id), WidgetEventType::FocusOut);
    return FALSE;
}

gboolean WakeMainLoop(gpointer)
{
    return FALSE;
}

void OnComboChanged(GtkComboBox*, gpointer)
{
    QueueWidgetEvent(SizeComboId, WidgetEventType::Change);
}

void OnButtonClicked(GtkButton*, gpointer id)
{
    QueueWidgetEvent(IdOf(id), WidgetEventType::Click);
}

void OnSelectionChanged(GtkTreeSelection*, gpointer)
{
    QueueWidgetEvent(IconListId, WidgetEventType::Change);
}

// The press handler runs before the tree view's own, so by the time the release is
// classified the tree view has already selected the row under the pointer.
gboolean OnIconListPress(GtkWidget*, GdkEventButton* event, gpointer)
{
    PressKind press = event->type == GDK_BUTTON_PRESS    ? PressKind::Single
                      : event->type == GDK_2BUTTON_PRESS ? PressKind::Double
                                                         : PressKind::Other;
    PendingIconListClick = ClickKindAfterPress(press, static_cast<int>(event->button), PendingIconListClick);
    DragPossible = press == PressKind::Single && event->button == 1;
    DragStartX = event->x;
    DragStartY = event->y;
    return FALSE;
}

gboolean OnIconListRelease(GtkWidget* widget, GdkEventButton* event, gpointer)
{
    WidgetEventType pending = PendingIconListClick;
    PendingIconListClick = WidgetEventType::None;
    DragPossible = false;
    int x = 0;
    int y = 0;
    gtk_widget_get_pointer(widget, &x, &y);
    GtkRequisition size;
    gtk_widget_get_child_requisition(Ui.IconListScroll, &size);
    WidgetEventType type = ClickEventOnRelease(pending, static_cast<int>(event->button), x, y, size.width,
                                               size.height);
    if (type != WidgetEventType::None)
        QueueWidgetEvent(IconListId, type);
    return FALSE;
}

// The row under the press, counted from 1; 0 below the rows.
int PressedRowData()
{
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(Ui.IconList), int(DragStartX), int(DragStartY), &path, nullptr,
                                       nullptr, nullptr))
        return 0;
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row + 1;
}

gboolean OnIconListMotion(GtkWidget* widget, GdkEventMotion* event, gpointer)
{
    if (DragPossible && (event->state & GDK_BUTTON1_MASK) &&
        gtk_drag_check_threshold(widget, int(DragStartX), int(DragStartY), int(event->x), int(event->y))) {
        DragPossible = false;
        QueueEvent(EventKind::WidgetEvent, IconListId, MainWindowId, WidgetEventType::DragStart, PressedRowData());
    }
    return FALSE;
}

// GTK takes the data when this returns, so the request is answered here, from what the
// dispatcher put ready when the drag began; nothing is decided or changed.
void OnIconListDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint info, guint, gpointer)
{
    AnswerIconDrag(selection, info);
}

void QueueKeyCommand(KeyCommandId command)
{
    QueueEvent(EventKind::KeyCommand, command, MainWindowId, WidgetEventType::None, 0);
}

// A key with a command is queued and goes no further; any other goes on as usual.
gboolean QueueKeyCommandOf(const GdkEventKey* event, KeyPlace place)
{
    KeyCommandId command = KeyCommandOf(event->keyval, event->state & gtk_accelerator_get_default_mod_mask(), place);
    if (command == NoKeyCommand)
        return FALSE;
    QueueKeyCommand(command);
    return TRUE;
}

// Runs before the window hands the key to the focused widget.
gboolean OnMainWindowKeyPress(GtkWidget*, GdkEventKey* event, gpointer)
{
    return QueueKeyCommandOf(event, KeyPlace::Window);
}

gboolean OnIconListKeyPress(GtkWidget*, GdkEventKey* event, gpointer)
{
    return QueueKeyCommandOf(event, KeyPlace::IconList);
}

// Enter on a row and a double click on one.
void OnIconListRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer)
{
    QueueEvent(EventKind::WidgetEvent, IconListId, MainWindowId, WidgetEventType::Activate,
               gtk_tree_path_get_indices(path)[0] + 1);
}

// GTK's own keys for a widget's menu, the Menu key and Shift+F10, raise this signal.
gboolean OnIconListPopupMenu(GtkWidget*, gpointer)
{
    QueueKeyCommand(PopupMenuKey);
    return TRUE;
}

void OnMenuItemActivate(GtkMenuItem*, gpointer identifier)
{
    QueueEvent(EventKind::MenuChosen, IdOf(identifier), MainWindowId, WidgetEventType::None, 0);
}

} // namespace

// GTK raises icon-press for the extra event that follows the second press of a double
// click too; only real presses count, so a double click on the find icon finds twice.
void OnEntryIconPress(GtkEntry* entry, GtkEntryIconPosition position, GdkEvent* event, gpointer)
{
    if (event && event->type != GDK_BUTTON_PRESS)
        return;
    GtkWidget* widget = GTK_WIDGET(entry);
    intptr_t handle = reinterpret_cast<intptr_t>(widget);
    if (widget == Ui.PathEntry) {
        if (position != GTK_ENTRY_ICON_SECONDARY)
            return;
        QueueEvent(EventKind::WidgetEvent, handle, MainWindowId, WidgetEventType::Change, 0);
    } else if (widget == Ui.SearchEntry) {
        QueueEvent(EventKind::WidgetEvent, handle, MainWindowId, WidgetEventType::IconPress, position);
    } else {
        return;
    }
    // The loop looks at the queue only when a GTK iteration returns; a zero-delay timeout
    // that runs once gives a waiting iteration something to return for, wherever GTK raised
    // the press from, so the press never waits for the next unrelated event.
    g_timeout_add(0, WakeMainLoop, nullptr);
}

// A paste or an input method's commit inserts its whole text in one go, before the one
// "changed" that reports it; a typed key inserts one character. Texts that the program
// sets itself are not counted.
void OnEntryInsertText(GtkEditable*, const gchar* text, gint length, gint*, gpointer)
{
    if (EventMuteDepth == 0)
        InsertedSinceChange += static_cast<int>(g_utf8_strlen(text, length));
}

// Data is the number of characters that the change inserted in one go.
void OnEntryChanged(GtkEditable*, gpointer id)
{
    int inserted = InsertedSinceChange;
    InsertedSinceChange = 0;
    QueueEvent(EventKind::WidgetEvent, IdOf(id), MainWindowId, WidgetEventType::Change, inserted);
}

void ConnectMainWindowSignals()
{
    g_signal_connect(Ui.MainWindow, "delete-event", G_CALLBACK(OnMainWindowDelete), nullptr);
    g_signal_connect(Ui.MainWindow, "configure-event", G_CALLBACK(OnMainWindowConfigure), nullptr);
    g_signal_connect(Ui.MainWindow, "key-press-event", G_CALLBACK(OnMainWindowKeyPress), nullptr);
    ConnectWindowNotifications(Ui.MainWindow);
    ConnectWindowNotifications(Ui.FixedArea);
}

void ConnectEntrySignals(GtkWidget* entry, WidgetId id)
{
    g_signal_connect(entry, "insert-text", G_CALLBACK(OnEntryInsertText), nullptr);
    g_signal_connect(entry, "changed", G_CALLBACK(OnEntryChanged), AsData(id));
    EntryChangeHandler = G_CALLBACK(OnEntryChanged);
    g_signal_connect(entry, "focus-in-event", G_CALLBACK(OnEntryFocusIn), AsData(id));
    g_signal_connect(entry, "focus-out-event", G_CALLBACK(OnEntryFocusOut), AsData(id));
    g_signal_connect(entry, "icon_press", G_CALLBACK(OnEntryIconPress), nullptr);
}

void ConnectComboSignals()
{
    g_signal_connect(Ui.SizeCombo, "changed", G_CALLBACK(OnComboChanged), nullptr);
}

void ConnectButtonSignals(GtkWidget* button, WidgetId id)
{
    g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), AsData(id));
}

void ConnectIconListSignals()
{
    g_signal_connect(Ui.IconList, "button-press-event", G_CALLBACK(OnIconListPress), nullptr);
    g_signal_connect(Ui.IconList, "button-release-event", G_CALLBACK(OnIconListRelease), nullptr);
    g_signal_connect(Ui.IconList, "motion-notify-event", G_CALLBACK(OnIconListMotion), nullptr);
    g_signal_connect(Ui.IconList, "key-press-event", G_CALLBACK(OnIconListKeyPress), nullptr);
    g_signal_connect(Ui.IconList, "popup-menu", G_CALLBACK(OnIconListPopupMenu), nullptr);
    g_signal_connect(Ui.IconList, "row-activated", G_CALLBACK(OnIconListRowActivated), nullptr);
    g_signal_connect(Ui.IconList, "drag-data-get", G_CALLBACK(OnIconListDragDataGet), nullptr);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(Ui.IconList)), "changed",
                     G_CALLBACK(OnSelectionChanged), nullptr);
}

void ConnectMenuItemSignals(GtkWidget* item, MenuItemId identifier)
{
    g_signal_connect(item, "activate", G_CALLBACK(OnMenuItemActivate), AsData(identifier));
}

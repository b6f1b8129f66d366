// The queued event record, its first-in first-out queue and the collapse rule.
#pragma once
#include <cstdint>
#include <deque>

enum class EventKind : int {
    None = 0,
    CloseRequest,
    SizeChanged,
    WidgetEvent,
    TimerTick,
    MenuChosen,
    KeyCommand,   // a key of the window or the list; Source is its KeyCommandId
    // window notifications the dispatcher ignores
    WindowMoved,
    WindowRepaint,
    WindowFocus,
    WindowState,
    WindowPointer,
};

enum class WidgetEventType : int {
    None = 0,
    Change,
    Click,
    RightClick,
    DoubleClick,
    RightDoubleClick,
    FocusIn,
    FocusOut,
    DragStart,
    IconPress,
    Activate,   // a row activated: Enter or a double click; Data is the row plus one
    Close,      // a window's close button
};

// Small identifiers that the signal handlers give as Source.
enum WidgetId : intptr_t {
    PathEntryId = 1,
    SearchEntryId = 2,
    PathLabelId = 3,
    SizeComboId = 4,
    IconListId = 5,
    LinkToggleId = 6,
    HelpButtonId = 7,
    AboutButtonId = 8,
    SizesWindowId = 9,     // the window of one icon across the size folders
    SizesPictureId = 10,   // one of its pictures; Data is the column plus one
    SizeFaceId = 11,       // the face of the size drop-down when it pops up a list
};

// The identifiers of the popup menu's items, given as Source of MenuChosen.
enum MenuItemId : intptr_t {
    PathToClipboardItemId = 1,
    SelectLinkTargetItemId = 2,
    SizesPathToClipboardItemId = 3,   // "Path in Clipboard" on a picture of the sizes window
};

// The keys the window and the list answer, given as Source of KeyCommand.
enum KeyCommandId : intptr_t {
    NoKeyCommand = 0,
    PopupMenuKey = 1,   // the Menu key or Shift+F10 on the list
    CopyPathKey = 2,    // Ctrl+C on the list
    FindKey = 3,        // Ctrl+F
    HelpKey = 4,        // F1
    CloseKey = 5,       // Ctrl+Q, Ctrl+W
    CloseSizesKey = 6,  // Escape, Ctrl+W in the sizes window
};

enum WindowTimer : intptr_t { StartupFillTimer = 0, RescanTimer = 1, WindowTimerCount = 2 };

constexpr int MainWindowId = 0;
constexpr int IconPrimary = 0;   // GTK_ENTRY_ICON_PRIMARY
constexpr int IconSecondary = 1; // GTK_ENTRY_ICON_SECONDARY

struct AppEvent {
    EventKind Kind = EventKind::None;
    intptr_t Source = 0;
    int Window = MainWindowId;
    WidgetEventType Type = WidgetEventType::None;
    // IconPress: the icon; an entry's Change: the characters it inserted in one go; the
    // list's DragStart and Activate: the number of the row plus one, 0 for none; a sizes
    // picture's RightClick: its column plus one
    int Data = 0;
};

extern std::deque<AppEvent> EventQueue;
extern int EventMuteDepth;
extern AppEvent CurrentAppEvent;   // the event being dispatched

// Drops the event while muted, or when the newest waiting event is the same in every
// field, Data included: two presses of different entry icons are two actions.
void QueueEvent(EventKind kind, intptr_t source, int window, WidgetEventType type, int data);
// Moves the oldest waiting event into CurrentAppEvent; false when the queue is empty.
bool TakeEvent();
void DropTimerTicks(intptr_t timer);

// Raises EventMuteDepth for as long as it lives.
struct EventMute {
    EventMute() { ++EventMuteDepth; }
    ~EventMute() { --EventMuteDepth; }
    EventMute(const EventMute&) = delete;
    EventMute& operator=(const EventMute&) = delete;
};

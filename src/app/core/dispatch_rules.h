// The dispatch table as data, and the decision which of its rows an event falls under.
#pragma once
#include "app/core/event_queue.h"

enum class DispatchAction {
    Nothing,
    Quit,
    Relayout,
    ChooseBaseFolder,
    FindNext,
    ClearSearch,
    Search,
    RequestRescan,
    ShowPopup,
    ShowHelp,
    ShowAbout,
    StartupFill,
    Rescan,
    CopyPath,
    GoToLinkTarget,
    ShowPopupAtRow,
    FocusSearch,
    BeginDrag,
    ShowSizes,
    CloseSizes,
    ShowSizesPopup,
    CopySizesPath,
    PopUpSizeList,
};

// How a row names the event's source: not at all, by the small identifier of a widget, a
// timer or a menu item, or by the widget handle with which OnEntryIconPress names an entry.
enum class SourceForm {
    Any,
    Id,
    PathEntryHandle,
    SearchEntryHandle,
};

// What a row asks of the event or the widgets beyond its kind, source and type.
enum class DispatchCondition {
    None,
    FindIcon,    // Data is the entry's primary icon
    OtherIcon,   // Data is any other icon
    RowSelected, // the icon list has a selected row
    PressOnRow,  // Data names the row the press was on, or the picture's column
};

// One row of the dispatch table. A row whose Type is None takes every type.
struct DispatchRow {
    int Number;
    EventKind Kind;
    SourceForm Form;
    intptr_t Source;   // with SourceForm::Id
    WidgetEventType Type;
    DispatchCondition Condition;
    DispatchAction Action;
};

// What the decision needs to know of the widgets.
struct DispatchSnapshot {
    intptr_t PathEntryHandle = 0;   // the entries' widget handles, as OnEntryIconPress names them
    intptr_t SearchEntryHandle = 0;
    bool RowSelected = false;
};

// The first row of the dispatch table that the event matches, in the table's order; null
// when none does, and the event does nothing.
const DispatchRow* FindDispatchRow(const AppEvent& event, const DispatchSnapshot& state);
DispatchAction DecideDispatch(const AppEvent& event, const DispatchSnapshot& state);

// Which row of the dispatch table an event falls under: a pure decision.
#pragma once
#include "app/event_queue.h"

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
};

// What the decision needs to know of the widgets.
struct DispatchSnapshot {
    intptr_t PathEntryHandle = 0;   // the entries' widget handles, as OnEntryIconPress names them
    intptr_t SearchEntryHandle = 0;
    bool RowSelected = false;
};

DispatchAction DecideDispatch(const AppEvent& event, const DispatchSnapshot& state);

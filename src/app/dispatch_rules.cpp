// Which row of the dispatch table an event falls under: a pure decision.
#include "app/dispatch_rules.h"

namespace {

// DecideDispatch sorts an event by its kind and passes widget events on to DecideWidgetEvent,
// which tries the entries' handles before the small identifiers. Both read nothing but the event
// and the snapshot, so the same pair gives the same action. Whatever matches no case ends as
// Nothing.
DispatchAction DecideWidgetEvent(const AppEvent& event, const DispatchSnapshot& state)
{
    // A handle of 0 stands for no entry; without this test an event whose Source is 0 would match
    // it.
    if (state.PathEntryHandle != 0 && event.Source == state.PathEntryHandle)
        return event.Type == WidgetEventType::Change ? DispatchAction::ChooseBaseFolder : DispatchAction::Nothing;
    if (state.SearchEntryHandle != 0 && event.Source == state.SearchEntryHandle) {
        // Under its handle the search entry answers icon presses alone; its text changes arrive
        // under SearchEntryId and are decided in the switch below.
        if (event.Type != WidgetEventType::IconPress)
            return DispatchAction::Nothing;
        return event.Data == IconPrimary ? DispatchAction::FindNext : DispatchAction::ClearSearch;
    }
    switch (event.Source) {
    case SearchEntryId:
        return event.Type == WidgetEventType::Change ? DispatchAction::Search : DispatchAction::Nothing;
    // The type is not looked at here, nor for the two buttons: any widget event from these sources
    // counts.
    case SizeComboId:
    case LinkToggleId:
        return DispatchAction::RequestRescan;
    case IconListId:
        return event.Type == WidgetEventType::RightClick && state.RowSelected ? DispatchAction::ShowPopup
                                                                              : DispatchAction::Nothing;
    case HelpButtonId:
        return DispatchAction::ShowHelp;
    case AboutButtonId:
        return DispatchAction::ShowAbout;
    default:
        return DispatchAction::Nothing;
    }
}

} // namespace

DispatchAction DecideDispatch(const AppEvent& event, const DispatchSnapshot& state)
{
    switch (event.Kind) {
    case EventKind::CloseRequest:
        return DispatchAction::Quit;
    case EventKind::SizeChanged:
        return DispatchAction::Relayout;
    case EventKind::WidgetEvent:
        return DecideWidgetEvent(event, state);
    case EventKind::TimerTick:
        // StartupFillTimer is 0, the same as the default Source, so a tick queued without a source
        // would count as this one.
        if (event.Source == StartupFillTimer)
            return DispatchAction::StartupFill;
        return event.Source == RescanTimer ? DispatchAction::Rescan : DispatchAction::Nothing;
    case EventKind::MenuChosen:
        // Both menu items need a selected row, so the test stands before the choice between them.
        if (!state.RowSelected)
            return DispatchAction::Nothing;
        if (event.Source == 1)
            return DispatchAction::CopyPath;
        return event.Source == 2 ? DispatchAction::GoToLinkTarget : DispatchAction::Nothing;
    default:
        return DispatchAction::Nothing;
    }
}

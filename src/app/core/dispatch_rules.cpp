// The dispatch table as data, and the decision which of its rows an event falls under.
#include "app/core/dispatch_rules.h"

namespace {

using A = DispatchAction;
using C = DispatchCondition;
using K = EventKind;
using S = SourceForm;
using T = WidgetEventType;

// Tested from the top; an event that matches no row does nothing.
constexpr DispatchRow DispatchTable[] = {
    {1, K::CloseRequest, S::Any, 0, T::None, C::None, A::Quit},
    {2, K::SizeChanged, S::Any, 0, T::None, C::None, A::Relayout},
    {3, K::WidgetEvent, S::PathEntryHandle, 0, T::Change, C::None, A::ChooseBaseFolder},
    {4, K::WidgetEvent, S::SearchEntryHandle, 0, T::IconPress, C::FindIcon, A::FindNext},
    {5, K::WidgetEvent, S::SearchEntryHandle, 0, T::IconPress, C::OtherIcon, A::ClearSearch},
    {6, K::WidgetEvent, S::Id, SearchEntryId, T::Change, C::None, A::Search},
    {7, K::WidgetEvent, S::Id, SizeComboId, T::None, C::None, A::RequestRescan},
    {8, K::WidgetEvent, S::Id, IconListId, T::RightClick, C::RowSelected, A::ShowPopup},
    {9, K::WidgetEvent, S::Id, LinkToggleId, T::None, C::None, A::RequestRescan},
    {10, K::WidgetEvent, S::Id, HelpButtonId, T::None, C::None, A::ShowHelp},
    {11, K::WidgetEvent, S::Id, AboutButtonId, T::None, C::None, A::ShowAbout},
    {12, K::TimerTick, S::Id, StartupFillTimer, T::None, C::None, A::StartupFill},
    {13, K::TimerTick, S::Id, RescanTimer, T::None, C::None, A::Rescan},
    {14, K::MenuChosen, S::Id, PathToClipboardItemId, T::None, C::RowSelected, A::CopyPath},
    {15, K::MenuChosen, S::Id, SelectLinkTargetItemId, T::None, C::RowSelected, A::GoToLinkTarget},
    // the keys give the mouse's actions to the keyboard
    {16, K::KeyCommand, S::Id, PopupMenuKey, T::None, C::RowSelected, A::ShowPopupAtRow},
    {17, K::KeyCommand, S::Id, CopyPathKey, T::None, C::RowSelected, A::CopyPath},
    {18, K::KeyCommand, S::Id, FindKey, T::None, C::None, A::FocusSearch},
    {19, K::KeyCommand, S::Id, HelpKey, T::None, C::None, A::ShowHelp},
    {20, K::KeyCommand, S::Id, CloseKey, T::None, C::None, A::Quit},
    {21, K::WidgetEvent, S::Id, IconListId, T::DragStart, C::PressOnRow, A::BeginDrag},
    // the window of one icon across the size folders
    {22, K::WidgetEvent, S::Id, IconListId, T::Activate, C::PressOnRow, A::ShowSizes},
    {23, K::WidgetEvent, S::Id, SizesWindowId, T::Close, C::None, A::CloseSizes},
    {24, K::KeyCommand, S::Id, CloseSizesKey, T::None, C::None, A::CloseSizes},
    {25, K::WidgetEvent, S::Id, SizesPictureId, T::RightClick, C::PressOnRow, A::ShowSizesPopup},
    {26, K::MenuChosen, S::Id, SizesPathToClipboardItemId, T::None, C::None, A::CopySizesPath},
    // a press on the face of the drop-down in its list form, as on GTK's own face
    {27, K::WidgetEvent, S::Id, SizeFaceId, T::Click, C::None, A::PopUpSizeList},
};

constexpr bool NumberedInOrder()
{
    int number = 1;
    for (const DispatchRow& row : DispatchTable)
        if (row.Number != number++)
            return false;
    return true;
}
static_assert(NumberedInOrder(), "the rows are numbered from 1 in the order they are tested");

// A handle of 0 is an entry that was never made, which no event can come from.
bool SourceMatches(const DispatchRow& row, intptr_t source, const DispatchSnapshot& state)
{
    switch (row.Form) {
    case S::Any: return true;
    case S::Id: return source == row.Source;
    case S::PathEntryHandle: return state.PathEntryHandle != 0 && source == state.PathEntryHandle;
    case S::SearchEntryHandle: return state.SearchEntryHandle != 0 && source == state.SearchEntryHandle;
    }
    return false;
}

bool ConditionHolds(DispatchCondition condition, const AppEvent& event, const DispatchSnapshot& state)
{
    switch (condition) {
    case C::None: return true;
    case C::FindIcon: return event.Data == IconPrimary;
    case C::OtherIcon: return event.Data != IconPrimary;
    case C::RowSelected: return state.RowSelected;
    case C::PressOnRow: return event.Data > 0;
    }
    return false;
}

bool RowMatches(const DispatchRow& row, const AppEvent& event, const DispatchSnapshot& state)
{
    return event.Kind == row.Kind && SourceMatches(row, event.Source, state) &&
           (row.Type == T::None || event.Type == row.Type) && ConditionHolds(row.Condition, event, state);
}

} // namespace

const DispatchRow* FindDispatchRow(const AppEvent& event, const DispatchSnapshot& state)
{
    for (const DispatchRow& row : DispatchTable)
        if (RowMatches(row, event, state))
            return &row;
    return nullptr;
}

DispatchAction DecideDispatch(const AppEvent& event, const DispatchSnapshot& state)
{
    const DispatchRow* row = FindDispatchRow(event, state);
    return row ? row->Action : DispatchAction::Nothing;
}

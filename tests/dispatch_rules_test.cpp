// The dispatch decision and the classification of clicks on the icon list.
#include "app/core/click_rules.h"
#include "app/core/dispatch_rules.h"
#include "app/core/key_rules.h"

#include <gtest/gtest.h>

namespace {

// Checks three decisions as tables of cases: the dispatch row and action an event leads to, the
// kind of click a press and a release make, and the command a key gives in each place. They form
// one path: ClickKindAfterPress gives the kind that ClickEventOnRelease confirms or drops, and
// such click types and the key commands return in the first table as events. There a
// DispatchSnapshot supplies the rest of the input, namely the handles of the two entries and
// whether a row is selected.
constexpr intptr_t PathHandle = 0x5000;
// Both handles must differ from each other and from the widget identifiers, because an entry is
// known by either and they mean different things: a Change from SearchHandle gives nothing, while
// one from SearchEntryId falls under row 6.
constexpr intptr_t SearchHandle = 0x6000;

// The meaning of source depends on the kind: a handle or identifier of a widget, a timer, a menu
// item or a key command. In the same way data is the icon for an IconPress and the row for
// DragStart and Activate, counted from 1, with 0 for no row.
AppEvent Event(EventKind kind, intptr_t source = 0, WidgetEventType type = WidgetEventType::None, int data = 0)
{
    return AppEvent{kind, source, MainWindowId, type, data};
}

// FindDispatchRow gives null when no row fits; as 0 it can be compared with the row number in a
// case.
int RowNumber(const DispatchRow* row)
{
    return row ? row->Number : 0;
}

} // namespace

// Each case names the row of the dispatch table it falls under, 0 for none.
TEST(DecideDispatch, EveryRowOfTheTable)
{
    using K = EventKind;
    using T = WidgetEventType;
    using A = DispatchAction;
    // Row and action are both listed because several rows share an action: 7 and 9 both request a
    // rescan, and 10 and 19 both show the help. A wrong match between such rows would not show in
    // the action alone.
    struct Case { int row; AppEvent event; bool selected; A action; } cases[] = {
        {1, Event(K::CloseRequest), false, A::Quit},
        {2, Event(K::SizeChanged), false, A::Relayout},
        {3, Event(K::WidgetEvent, PathHandle, T::Change), false, A::ChooseBaseFolder},
        {0, Event(K::WidgetEvent, PathEntryId, T::Change), false, A::Nothing},   // its own text change
        {0, Event(K::WidgetEvent, PathHandle, T::IconPress, IconSecondary), false, A::Nothing},
        {4, Event(K::WidgetEvent, SearchHandle, T::IconPress, IconPrimary), false, A::FindNext},
        {5, Event(K::WidgetEvent, SearchHandle, T::IconPress, IconSecondary), true, A::ClearSearch},
        {0, Event(K::WidgetEvent, SearchHandle, T::Change), false, A::Nothing},   // the handle is no identifier
        {6, Event(K::WidgetEvent, SearchEntryId, T::Change), false, A::Search},
        {0, Event(K::WidgetEvent, SearchEntryId, T::FocusIn), false, A::Nothing},
        {0, Event(K::WidgetEvent, SearchEntryId, T::IconPress, IconPrimary), false, A::Nothing},
        {7, Event(K::WidgetEvent, SizeComboId, T::Change), false, A::RequestRescan},
        {8, Event(K::WidgetEvent, IconListId, T::RightClick), true, A::ShowPopup},
        {0, Event(K::WidgetEvent, IconListId, T::RightClick), false, A::Nothing},
        {0, Event(K::WidgetEvent, IconListId, T::Click), true, A::Nothing},
        {0, Event(K::WidgetEvent, IconListId, T::Change), true, A::Nothing},
        {0, Event(K::WidgetEvent, IconListId, T::DoubleClick), true, A::Nothing},
        {0, Event(K::WidgetEvent, IconListId, T::RightDoubleClick), true, A::Nothing},
        {0, Event(K::WidgetEvent, IconListId, T::DragStart), true, A::Nothing},   // pressed below the rows
        {21, Event(K::WidgetEvent, IconListId, T::DragStart, 1), false, A::BeginDrag},   // on the first row
        {21, Event(K::WidgetEvent, IconListId, T::DragStart, 40), true, A::BeginDrag},
        {9, Event(K::WidgetEvent, LinkToggleId, T::Click), false, A::RequestRescan},
        {10, Event(K::WidgetEvent, HelpButtonId, T::Click), false, A::ShowHelp},
        {11, Event(K::WidgetEvent, AboutButtonId, T::Click), false, A::ShowAbout},
        {0, Event(K::WidgetEvent, PathLabelId, T::Click), false, A::Nothing},
        {12, Event(K::TimerTick, StartupFillTimer), false, A::StartupFill},
        {13, Event(K::TimerTick, RescanTimer), false, A::Rescan},
        {0, Event(K::TimerTick, WindowTimerCount), false, A::Nothing},
        {14, Event(K::MenuChosen, PathToClipboardItemId), true, A::CopyPath},
        {15, Event(K::MenuChosen, SelectLinkTargetItemId), true, A::GoToLinkTarget},
        {0, Event(K::MenuChosen, PathToClipboardItemId), false, A::Nothing},
        {0, Event(K::MenuChosen, SelectLinkTargetItemId), false, A::Nothing},
        {0, Event(K::MenuChosen, 4), true, A::Nothing},   // no item's identifier
        {16, Event(K::KeyCommand, PopupMenuKey), true, A::ShowPopupAtRow},
        {0, Event(K::KeyCommand, PopupMenuKey), false, A::Nothing},
        {17, Event(K::KeyCommand, CopyPathKey), true, A::CopyPath},
        {0, Event(K::KeyCommand, CopyPathKey), false, A::Nothing},
        {18, Event(K::KeyCommand, FindKey), false, A::FocusSearch},
        {19, Event(K::KeyCommand, HelpKey), false, A::ShowHelp},
        {20, Event(K::KeyCommand, CloseKey), true, A::Quit},
        {0, Event(K::KeyCommand, NoKeyCommand), true, A::Nothing},
        {0, Event(K::KeyCommand, HelpButtonId), true, A::Nothing},   // no widget's identifier
        {22, Event(K::WidgetEvent, IconListId, T::Activate, 1), false, A::ShowSizes},   // Enter, double click
        {22, Event(K::WidgetEvent, IconListId, T::Activate, 40), true, A::ShowSizes},
        {0, Event(K::WidgetEvent, IconListId, T::Activate, 0), true, A::Nothing},
        {23, Event(K::WidgetEvent, SizesWindowId, T::Close), false, A::CloseSizes},
        {24, Event(K::KeyCommand, CloseSizesKey), true, A::CloseSizes},
        {25, Event(K::WidgetEvent, SizesPictureId, T::RightClick, 1), false, A::ShowSizesPopup},
        {0, Event(K::WidgetEvent, SizesPictureId, T::RightClick, 0), false, A::Nothing},
        {0, Event(K::WidgetEvent, SizesPictureId, T::Click, 2), false, A::Nothing},
        {26, Event(K::MenuChosen, SizesPathToClipboardItemId), false, A::CopySizesPath},
        {27, Event(K::WidgetEvent, SizeFaceId, T::Click), false, A::PopUpSizeList},
        {0, Event(K::WidgetEvent, SizeFaceId, T::Change), false, A::Nothing},
        {0, Event(K::WindowMoved), false, A::Nothing},
        {0, Event(K::WindowRepaint), false, A::Nothing},
        {0, Event(K::None), false, A::Nothing},
    };
    // One snapshot serves all cases: the handles are set once, and only the selection changes from
    // case to case.
    DispatchSnapshot state;
    state.PathEntryHandle = PathHandle;
    state.SearchEntryHandle = SearchHandle;
    int index = 0;
    for (const Case& c : cases) {
        // Must be set before both calls, as it can decide the outcome: a right click on the icon
        // list falls under row 8 with a row selected and under none without.
        state.RowSelected = c.selected;
        EXPECT_EQ(RowNumber(FindDispatchRow(c.event, state)), c.row) << "case " << index;
        EXPECT_EQ(DecideDispatch(c.event, state), c.action) << "case " << index << ", row " << c.row;
        ++index;
    }
}

// An entry that was never made has no handle, and no event is taken for one of its.
TEST(DecideDispatch, AMissingEntryHandleMatchesNothing)
{
    // Left as it is made, with no handle filled in. A source of 0 must not pass for the handle of
    // an entry just because both are empty.
    DispatchSnapshot state;
    // These are the two event types that rows 3 to 5 look for on a handle, so they are the ones
    // that could match by mistake.
    for (WidgetEventType type : {WidgetEventType::Change, WidgetEventType::IconPress})
        EXPECT_EQ(FindDispatchRow(Event(EventKind::WidgetEvent, 0, type), state), nullptr);
}

TEST(IconListClicks, PressThenReleaseOverTheList)
{
    using T = WidgetEventType;
    // The arguments are the kind of press, the mouse button and the click kind pending so far; the
    // result is the new pending kind. Button 1 gives Click and button 3 gives RightClick.
    EXPECT_EQ(ClickKindAfterPress(PressKind::Single, 3, T::None), T::RightClick);
    // GDK reports the second press of a double click as a single press first and then as a double
    // one, so the pending kind is already RightClick when it is raised to the double.
    EXPECT_EQ(ClickKindAfterPress(PressKind::Double, 3, T::RightClick), T::RightDoubleClick);
    EXPECT_EQ(ClickKindAfterPress(PressKind::Single, 1, T::None), T::Click);
    EXPECT_EQ(ClickKindAfterPress(PressKind::Double, 1, T::Click), T::DoubleClick);
    // Button 2 has no click kind, so its press leaves the pending one as it was.
    EXPECT_EQ(ClickKindAfterPress(PressKind::Single, 2, T::RightClick), T::RightClick);
    // A press that is neither single nor double also leaves the pending kind alone.
    EXPECT_EQ(ClickKindAfterPress(PressKind::Other, 1, T::Click), T::Click);

    // The arguments are the pending kind, the released button, the point of release and the width
    // and height of the list.
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 3, 0, 0, 790, 535), T::RightClick);
    // The last point inside a list of 790 by 535 is (789, 534), since coordinates start at 0.
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 3, 789, 534, 790, 535), T::RightClick);
    // An x equal to the width is already outside, just as a y of -1 is in the next case; either
    // one drops the click.
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 3, 790, 10, 790, 535), T::None);   // released off the list
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 3, 10, -1, 790, 535), T::None);
    // The release must come from the button that belongs to the pending kind: RightClick waits for
    // button 3, so button 1 gives None.
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 1, 10, 10, 790, 535), T::None);    // other button
    EXPECT_EQ(ClickEventOnRelease(T::Click, 1, 10, 10, 790, 535), T::Click);
    EXPECT_EQ(ClickEventOnRelease(T::DoubleClick, 1, 10, 10, 790, 535), T::DoubleClick);
    // With no press pending, a release inside the list makes no click.
    EXPECT_EQ(ClickEventOnRelease(T::None, 3, 10, 10, 790, 535), T::None);
}

// GDK's key values and modifier bits as the handlers hand them on.
TEST(KeyCommandOf, TheKeysOfTheWindowAndTheList)
{
    // Modifiers are single bits joined with |, so Control and Shift together are 5. The cases
    // below ask for an exact match: 5 is not 4, and Ctrl+Shift+F gives no command.
    constexpr unsigned Shift = 1, Control = 4, Alt = 8, F1 = 0xffbe, F10 = 0xffc7, Menu = 0xff67, Escape = 0xff1b;
    using P = KeyPlace;
    // The place is part of the question: Ctrl+W is CloseKey in the main window but CloseSizesKey
    // in the sizes window, and Ctrl+C is a command only in the icon list. Letters are listed in
    // both cases because Caps Lock changes the key value itself, from 'f' (102) to 'F' (70),
    // without any of the three modifier bits above.
    struct Case { unsigned keyval; unsigned modifiers; P place; KeyCommandId command; } cases[] = {
        {'f', Control, P::Window, FindKey},
        {'F', Control, P::Window, FindKey},   // with Caps Lock on
        {'f', 0, P::Window, NoKeyCommand},    // typed into the search entry
        {'f', Control | Shift, P::Window, NoKeyCommand},
        {'f', Control | Alt, P::Window, NoKeyCommand},
        {F1, 0, P::Window, HelpKey},
        {F1, Control, P::Window, NoKeyCommand},   // GTK's own tooltip key
        {F1, Shift, P::Window, NoKeyCommand},
        {'q', Control, P::Window, CloseKey},
        {'w', Control, P::Window, CloseKey},
        {'W', Control, P::Window, CloseKey},
        {'q', 0, P::Window, NoKeyCommand},
        {'c', Control, P::Window, NoKeyCommand},   // the entries copy their own text
        {'c', Control, P::IconList, CopyPathKey},
        {'C', Control, P::IconList, CopyPathKey},
        {'c', 0, P::IconList, NoKeyCommand},
        {'c', Control | Shift, P::IconList, NoKeyCommand},
        {'f', Control, P::IconList, NoKeyCommand},   // the window took it already
        {Menu, 0, P::IconList, NoKeyCommand},        // GTK's popup-menu signal carries it
        {F10, Shift, P::IconList, NoKeyCommand},
        {Escape, 0, P::SizesWindow, CloseSizesKey},
        {'w', Control, P::SizesWindow, CloseSizesKey},   // the sizes window's, not the program's
        {'W', Control, P::SizesWindow, CloseSizesKey},
        {'q', Control, P::SizesWindow, NoKeyCommand},
        {Escape, Shift, P::SizesWindow, NoKeyCommand},
        {Escape, 0, P::Window, NoKeyCommand},
    };
    // Each case stands alone: the command follows from the key, the modifiers and the place, and
    // the message prints all three to identify a failed case.
    for (const Case& c : cases)
        EXPECT_EQ(KeyCommandOf(c.keyval, c.modifiers, c.place), c.command)
            << "key " << c.keyval << " modifiers " << c.modifiers << (c.place == P::Window ? " window" : c.place == P::IconList ? " list" : " sizes");
}

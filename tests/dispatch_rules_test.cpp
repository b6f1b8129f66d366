// The dispatch decision and the classification of clicks on the icon list.
#include "app/click_rules.h"
#include "app/dispatch_rules.h"

#include <gtest/gtest.h>

namespace {

constexpr intptr_t PathHandle = 0x5000;
constexpr intptr_t SearchHandle = 0x6000;

AppEvent Event(EventKind kind, intptr_t source = 0, WidgetEventType type = WidgetEventType::None, int data = 0)
{
    return AppEvent{kind, source, MainWindowId, type, data};
}

} // namespace

TEST(DecideDispatch, EveryRowOfTheTable)
{
    using K = EventKind;
    using T = WidgetEventType;
    using A = DispatchAction;
    struct Case { AppEvent event; bool selected; A action; } cases[] = {
        {Event(K::CloseRequest), false, A::Quit},
        {Event(K::SizeChanged), false, A::Relayout},
        {Event(K::WidgetEvent, PathHandle, T::Change), false, A::ChooseBaseFolder},
        {Event(K::WidgetEvent, PathEntryId, T::Change), false, A::Nothing},   // its own text change
        {Event(K::WidgetEvent, SearchHandle, T::IconPress, IconPrimary), false, A::FindNext},
        {Event(K::WidgetEvent, SearchHandle, T::IconPress, IconSecondary), true, A::ClearSearch},
        {Event(K::WidgetEvent, SearchEntryId, T::Change), false, A::Search},
        {Event(K::WidgetEvent, SearchEntryId, T::FocusIn), false, A::Nothing},
        {Event(K::WidgetEvent, SizeComboId, T::Change), false, A::RequestRescan},
        {Event(K::WidgetEvent, IconListId, T::RightClick), true, A::ShowPopup},
        {Event(K::WidgetEvent, IconListId, T::RightClick), false, A::Nothing},
        {Event(K::WidgetEvent, IconListId, T::Click), true, A::Nothing},
        {Event(K::WidgetEvent, IconListId, T::Change), true, A::Nothing},
        {Event(K::WidgetEvent, IconListId, T::DoubleClick), true, A::Nothing},
        {Event(K::WidgetEvent, IconListId, T::RightDoubleClick), true, A::Nothing},
        {Event(K::WidgetEvent, IconListId, T::DragStart), true, A::Nothing},
        {Event(K::WidgetEvent, LinkToggleId, T::Click), false, A::RequestRescan},
        {Event(K::WidgetEvent, HelpButtonId, T::Click), false, A::ShowHelp},
        {Event(K::WidgetEvent, AboutButtonId, T::Click), false, A::ShowAbout},
        {Event(K::TimerTick, StartupFillTimer), false, A::StartupFill},
        {Event(K::TimerTick, RescanTimer), false, A::Rescan},
        {Event(K::MenuChosen, 1), true, A::CopyPath},
        {Event(K::MenuChosen, 2), true, A::GoToLinkTarget},
        {Event(K::MenuChosen, 1), false, A::Nothing},
        {Event(K::MenuChosen, 2), false, A::Nothing},
        {Event(K::WindowMoved), false, A::Nothing},
        {Event(K::WindowRepaint), false, A::Nothing},
        {Event(K::None), false, A::Nothing},
    };
    DispatchSnapshot state;
    state.PathEntryHandle = PathHandle;
    state.SearchEntryHandle = SearchHandle;
    int row = 0;
    for (const Case& c : cases) {
        state.RowSelected = c.selected;
        EXPECT_EQ(DecideDispatch(c.event, state), c.action) << "case " << row;
        ++row;
    }
}

TEST(IconListClicks, PressThenReleaseOverTheList)
{
    using T = WidgetEventType;
    EXPECT_EQ(ClickKindAfterPress(PressKind::Single, 3, T::None), T::RightClick);
    EXPECT_EQ(ClickKindAfterPress(PressKind::Double, 3, T::RightClick), T::RightDoubleClick);
    EXPECT_EQ(ClickKindAfterPress(PressKind::Single, 1, T::None), T::Click);
    EXPECT_EQ(ClickKindAfterPress(PressKind::Double, 1, T::Click), T::DoubleClick);
    EXPECT_EQ(ClickKindAfterPress(PressKind::Single, 2, T::RightClick), T::RightClick);
    EXPECT_EQ(ClickKindAfterPress(PressKind::Other, 1, T::Click), T::Click);

    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 3, 0, 0, 790, 535), T::RightClick);
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 3, 789, 534, 790, 535), T::RightClick);
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 3, 790, 10, 790, 535), T::None);   // released off the list
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 3, 10, -1, 790, 535), T::None);
    EXPECT_EQ(ClickEventOnRelease(T::RightClick, 1, 10, 10, 790, 535), T::None);    // other button
    EXPECT_EQ(ClickEventOnRelease(T::Click, 1, 10, 10, 790, 535), T::Click);
    EXPECT_EQ(ClickEventOnRelease(T::DoubleClick, 1, 10, 10, 790, 535), T::DoubleClick);
    EXPECT_EQ(ClickEventOnRelease(T::None, 3, 10, 10, 790, 535), T::None);
}

// The event queue: muting, collapsing of repeats, and the dropping of timer ticks.
#include "app/core/event_queue.h"

#include <gtest/gtest.h>

namespace {

struct EventQueueTest : ::testing::Test {
    // The queue and the mute depth are globals that outlive a test, so what one test leaves behind
    // would change the counts of the next.
    void SetUp() override { EventQueue.clear(); EventMuteDepth = 0; }
};

void Queue(EventKind kind, intptr_t source = 0, WidgetEventType type = WidgetEventType::None, int data = 0)
{
    // The window is the same for each event, so two events here differ only by kind, source, type
    // or data.
    QueueEvent(kind, source, MainWindowId, type, data);
}

} // namespace

// Six events go in and five stay: only the second tick equals the event queued just before it. The
// fourth event equals the first, but the search entry's change lies between them, and collapsing
// it would lose the order.
TEST_F(EventQueueTest, KeepsOrderAndCollapsesOnlyTheNewestRepeat)
{
    Queue(EventKind::TimerTick, RescanTimer);
    Queue(EventKind::TimerTick, RescanTimer);                                // collapses
    Queue(EventKind::WidgetEvent, SearchEntryId, WidgetEventType::Change);
    Queue(EventKind::TimerTick, RescanTimer);                                // not the newest: kept
    Queue(EventKind::WidgetEvent, SizeComboId, WidgetEventType::Change);
    Queue(EventKind::WidgetEvent, SizeComboId, WidgetEventType::Click);      // other type: kept
    ASSERT_EQ(EventQueue.size(), 5u);
    std::vector<EventKind> kinds;
    // Each successful take puts the oldest event into CurrentAppEvent; the false that ends the
    // loop means the queue is empty.
    while (TakeEvent())
        kinds.push_back(CurrentAppEvent.Kind);
    EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::TimerTick, EventKind::WidgetEvent, EventKind::TimerTick,
                                             EventKind::WidgetEvent, EventKind::WidgetEvent}));
    EXPECT_FALSE(TakeEvent());
}

TEST_F(EventQueueTest, DifferentDataIsADifferentAction)
{
    // the find icon and then the clear icon, both while the dispatcher is busy
    Queue(EventKind::WidgetEvent, 0x1234, WidgetEventType::IconPress, IconPrimary);
    // Source and type equal those of the press before, so the data alone keeps this one; the third
    // press repeats it in full and collapses, which leaves two.
    Queue(EventKind::WidgetEvent, 0x1234, WidgetEventType::IconPress, IconSecondary);
    Queue(EventKind::WidgetEvent, 0x1234, WidgetEventType::IconPress, IconSecondary);
    ASSERT_EQ(EventQueue.size(), 2u);
    EXPECT_EQ(EventQueue[0].Data, IconPrimary);
    EXPECT_EQ(EventQueue[1].Data, IconSecondary);
}

TEST_F(EventQueueTest, MutedEventsAreDropped)
{
    {
        EventMute outer;
        // Two guards at once: the depth has to come back to zero when both have gone, or later
        // events would stay muted.
        EventMute inner;
        Queue(EventKind::WidgetEvent, SearchEntryId, WidgetEventType::Change);
    }
    // An event queued under a mute is lost, not held back until the mute ends.
    EXPECT_TRUE(EventQueue.empty());
    EXPECT_EQ(EventMuteDepth, 0);
    Queue(EventKind::WidgetEvent, SearchEntryId, WidgetEventType::Change);
    EXPECT_EQ(EventQueue.size(), 1u);
}

TEST_F(EventQueueTest, DroppingTicksLeavesEverythingElse)
{
    Queue(EventKind::TimerTick, RescanTimer);
    Queue(EventKind::TimerTick, StartupFillTimer);
    Queue(EventKind::WidgetEvent, LinkToggleId, WidgetEventType::Click);
    // Not next to the first rescan tick, so it is kept as an event of its own, and the drop has to
    // remove two ticks from different places while the other two events keep their order.
    Queue(EventKind::TimerTick, RescanTimer);
    DropTimerTicks(RescanTimer);
    ASSERT_EQ(EventQueue.size(), 2u);
    EXPECT_EQ(EventQueue[0].Source, StartupFillTimer);
    EXPECT_EQ(EventQueue[1].Kind, EventKind::WidgetEvent);
}

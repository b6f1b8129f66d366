// The queued event record, its first-in first-out queue and the collapse rule.
#include "app/core/event_queue.h"

#include <algorithm>

// Events enter at the back through QueueEvent and leave at the front through TakeEvent, which puts
// them in CurrentAppEvent for the dispatcher to read. DropTimerTicks takes out the waiting ticks
// of a timer that is being stopped.
std::deque<AppEvent> EventQueue;
int EventMuteDepth = 0;
AppEvent CurrentAppEvent;

void QueueEvent(EventKind kind, intptr_t source, int window, WidgetEventType type, int data)
{
    if (EventMuteDepth > 0)
        return;
    if (!EventQueue.empty()) {
        // Only the newest event is compared: A, A becomes one event, but A, B, A stays three, so
        // the order of different actions is kept.
        const AppEvent& newest = EventQueue.back();
        if (newest.Kind == kind && newest.Source == source && newest.Window == window &&
            newest.Type == type && newest.Data == data)
            return;
    }
    EventQueue.push_back(AppEvent{kind, source, window, type, data});
}

bool TakeEvent()
{
    if (EventQueue.empty())
        return false;
    CurrentAppEvent = EventQueue.front();
    EventQueue.pop_front();
    return true;
}

void DropTimerTicks(intptr_t timer)
{
    EventQueue.erase(std::remove_if(EventQueue.begin(), EventQueue.end(),
                                    [timer](const AppEvent& event) {
                                        return event.Kind == EventKind::TimerTick && event.Source == timer;
                                    }),
                     EventQueue.end());
}

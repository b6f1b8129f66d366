// The event loop: waits in GTK for events, hands each to the dispatcher, runs the timers.
#include "app/event_loop.h"

#include "app/core/app_state.h"
#include "app/dispatch.h"
#include "app/main_window.h"

#include <gtk/gtk.h>

namespace {

// Each turn of RunEventLoop has WaitForEvent fill CurrentAppEvent and DispatchEvent act on it,
// until App.QuitRequested is set. A timer does no work in its GLib callback: it queues a tick that
// waits its turn like other events. TimerSources holds the GLib source of each timer, 0 while it
// is stopped.
guint TimerSources[WindowTimerCount] = {};

gboolean OnWindowTimerTick(gpointer timer)
{
    QueueEvent(EventKind::TimerTick, reinterpret_cast<intptr_t>(timer), MainWindowId, WidgetEventType::None, 0);
    // TRUE keeps the source repeating until StopWindowTimer removes it.
    return TRUE;
}

} // namespace

EventKind WaitForEvent()
{
    // One GTK iteration can queue several events, so the waiting ones are used up before blocking
    // again.
    if (TakeEvent())
        return CurrentAppEvent.Kind;
    gtk_main_iteration();
    if (TakeEvent())
        return CurrentAppEvent.Kind;
    // RunOneEvent dispatches even when nothing came; the blank event keeps the previous one from
    // being carried out twice.
    CurrentAppEvent = AppEvent();
    return EventKind::None;
}

void RunOneEvent()
{
    App.CurrentEvent = static_cast<int>(WaitForEvent());
    DispatchEvent();
}

void RunEventLoop()
{
    while (!App.QuitRequested)
        RunOneEvent();
}

void StartWindowTimer(WindowTimer timer, int periodMs)
{
    // Starting a running timer begins its period anew and leaves one source, not two.
    StopWindowTimer(timer);
    if (periodMs <= 0 || !Ui.MainWindow)
        return;
    TimerSources[timer] = g_timeout_add(static_cast<guint>(periodMs), OnWindowTimerTick,
                                        reinterpret_cast<gpointer>(static_cast<intptr_t>(timer)));
}

void StopWindowTimer(WindowTimer timer)
{
    if (TimerSources[timer] == 0)
        return;
    g_source_remove(TimerSources[timer]);
    TimerSources[timer] = 0;
    // A tick may already be waiting in the queue; left there, it would be handled after the stop.
    DropTimerTicks(timer);
}

bool WindowTimerRunning(WindowTimer timer)
{
    return TimerSources[timer] != 0;
}

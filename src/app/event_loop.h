// The event loop: waits in GTK for events, hands each to the dispatcher, runs the timers.
#pragma once
#include "app/core/event_queue.h"

void RunEventLoop();
// One turn of RunEventLoop: waits for the next event and dispatches it.
void RunOneEvent();
// The kind of the next event, or None when a GTK iteration raised nothing. Blocks.
EventKind WaitForEvent();
void StartWindowTimer(WindowTimer timer, int periodMs);
void StopWindowTimer(WindowTimer timer);
bool WindowTimerRunning(WindowTimer timer);

// The dispatcher: carries out the action that the dispatch table names for an event.
#pragma once

// How many DispatchEvent calls are running: 1 while an event is handled, never more.
extern int DispatchDepth;

void DispatchEvent();

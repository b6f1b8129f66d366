// The dispatcher: carries out the action that the dispatch table names for an event.
#pragma once

void DispatchEvent();

// How presses and releases on the icon list become click events: a pure decision.
#pragma once
#include "app/core/event_queue.h"

enum class PressKind { Single, Double, Other };

// The click kind remembered after a press; pending is what was remembered before.
WidgetEventType ClickKindAfterPress(PressKind press, int button, WidgetEventType pending);
// The event a release raises, or None. Only a release over the list counts.
WidgetEventType ClickEventOnRelease(WidgetEventType pending, int button, int x, int y, int width, int height);

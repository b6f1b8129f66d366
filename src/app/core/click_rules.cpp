// How presses and releases on the icon list become click events: a pure decision.
#include "app/core/click_rules.h"

WidgetEventType ClickKindAfterPress(PressKind press, int button, WidgetEventType pending)
{
    if (press == PressKind::Single && button == 1)
        return WidgetEventType::Click;
    if (press == PressKind::Single && button == 3)
        return WidgetEventType::RightClick;
    if (press == PressKind::Double && button == 1)
        return WidgetEventType::DoubleClick;
    if (press == PressKind::Double && button == 3)
        return WidgetEventType::RightDoubleClick;
    return pending;
}

WidgetEventType ClickEventOnRelease(WidgetEventType pending, int button, int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return WidgetEventType::None;
    if (button == 1 && (pending == WidgetEventType::Click || pending == WidgetEventType::DoubleClick))
        return pending;
    if (button == 3 && (pending == WidgetEventType::RightClick || pending == WidgetEventType::RightDoubleClick))
        return pending;
    return WidgetEventType::None;
}

// Which keys the window and the icon list answer: a pure decision on a key and its modifiers.
#pragma once
#include "app/core/event_queue.h"

// Where a key press arrived: at the window before any widget saw it, at the icon list
// while it has the focus, or at the sizes window.
enum class KeyPlace { Window, IconList, SizesWindow };

// The command of keyval with the modifiers held (GDK's state, reduced to Shift, Control,
// Alt and the logo keys, so Caps Lock and Num Lock do not count); NoKeyCommand for any
// other key, which is left to the widgets.
KeyCommandId KeyCommandOf(unsigned keyval, unsigned modifiers, KeyPlace place);

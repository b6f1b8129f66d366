// Which keys the window and the icon list answer: a pure decision on a key and its modifiers.
#include "app/core/key_rules.h"

namespace {

// GDK's key values and modifier bits, which the core cannot include.
constexpr unsigned KeyF1 = 0xffbe;
constexpr unsigned KeyEscape = 0xff1b;
constexpr unsigned ControlMask = 1u << 2;

// A letter with Control alone; with Caps Lock on GDK reports the capital.
bool ControlLetter(unsigned keyval, unsigned modifiers, char letter)
{
    return modifiers == ControlMask &&
           (keyval == static_cast<unsigned>(letter) || keyval == static_cast<unsigned>(letter - 'a' + 'A'));
}

} // namespace

KeyCommandId KeyCommandOf(unsigned keyval, unsigned modifiers, KeyPlace place)
{
    if (place == KeyPlace::SizesWindow)
        return (keyval == KeyEscape && modifiers == 0) || ControlLetter(keyval, modifiers, 'w') ? CloseSizesKey
                                                                                               : NoKeyCommand;
    if (place == KeyPlace::IconList)
        return ControlLetter(keyval, modifiers, 'c') ? CopyPathKey : NoKeyCommand;
    if (ControlLetter(keyval, modifiers, 'f'))
        return FindKey;
    if (keyval == KeyF1 && modifiers == 0)
        return HelpKey;
    if (ControlLetter(keyval, modifiers, 'q') || ControlLetter(keyval, modifiers, 'w'))
        return CloseKey;
    return NoKeyCommand;
}

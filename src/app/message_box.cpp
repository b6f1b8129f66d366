// A small note with an OK button, running its own loop without being modal.
#include "app/message_box.h"

int ShowMessageBox(const std::string&, const std::string&)
{
    return 0;
}

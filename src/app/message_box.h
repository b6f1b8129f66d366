// A small note with an OK button, running its own loop without being modal.
#pragma once
#include <string>

// 1 when confirmed with OK, 0 when the box was closed any other way.
int ShowMessageBox(const std::string& title, const std::string& text);

// Start-up and shut-down of the program.
#pragma once
#include <string>

constexpr const char* PreferredBaseFolder = "/usr/share/icons/default.kde4/";
constexpr const char* FallbackBaseFolder = "/usr/share/icons/";
constexpr const char* DefaultSizeFolder = "32x32/";

std::string DefaultBaseFolder();
// Everything before the event loop: state, locale, GTK, the window, the first walk and
// the start-up timer, on baseFolder, or the default base folder when it is empty. False,
// with a line on standard error, when GTK gets no display.
bool StartUp(int* argc, char*** argv, const std::string& baseFolder);
// The part of StartUp after GTK is up, on a given base folder.
void OpenOnBaseFolder(const std::string& baseFolder);
void ReleaseResources();

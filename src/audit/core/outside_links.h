// Where a link to a folder outside the audited folder may lead the audit: into another icon
// theme or an icon folder, never into the kernel's own folders.
#pragma once
#include <string>

// Follows the link to a folder at linkPath (its path as the walk reached it, a trailing '/'
// allowed) name by name, as the kernel does, from the real folder that holds it; target
// receives the folder it leads to, absolute, or the step where the way was stopped. True
// when that folder may be walked: it holds index.theme or lies below a folder that does, or
// it lies below an icon folder (/usr/share/icons, /usr/share/pixmaps, ~/.icons,
// $XDG_DATA_HOME/icons, each $XDG_DATA_DIRS/icons); and no step of the way, a link's text
// among them, lies in /proc, /sys or /dev.
bool MayFollowFolderLink(const std::string& linkPath, std::string& target);

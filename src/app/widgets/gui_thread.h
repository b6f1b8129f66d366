// The check that a procedure of the widget side runs on the GUI thread: the thread that
// first called one of them (the one that set up GTK).
#pragma once

// Aborts with GLib's message of a failed assertion when called on another thread.
void AssertGuiThread();

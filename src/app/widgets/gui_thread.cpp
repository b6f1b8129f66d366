// The check that a procedure of the widget side runs on the GUI thread.
#include "app/widgets/gui_thread.h"

#include <glib.h>
#include <thread>

void AssertGuiThread()
{
    // set once, by the first caller, before any worker thread calls into the widget side
    static const std::thread::id GuiThread = std::this_thread::get_id();
    g_assert(std::this_thread::get_id() == GuiThread);
}

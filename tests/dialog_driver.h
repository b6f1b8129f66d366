// Talking to dialogs that block in loops of their own: the open dialogs, a script of steps
// run from a GLib timeout, and a watch that answers every message box. Without GoogleTest.
#pragma once
#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <vector>

// The top-level dialogs that exist now, shown or not.
std::vector<GtkWidget*> Dialogs();

// The direct children of a container for which want holds.
template <typename Want>
std::vector<GtkWidget*> ChildrenOf(GtkWidget* container, Want want)
{
    std::vector<GtkWidget*> found;
    GList* children = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* item = children; item; item = item->next)
        if (want(GTK_WIDGET(item->data)))
            found.push_back(GTK_WIDGET(item->data));
    g_list_free(children);
    return found;
}

// A dialog blocks in a loop of its own, so a test talks to it from a GLib timeout: the steps
// run in order, each polled every 20 ms until it reports that it is done. A watchdog closes
// whatever dialog is still open after 10 s, so a fault fails the test instead of hanging it.
struct DialogScript {
    std::vector<std::function<bool()>> Steps;
    size_t Next = 0;
    guint Poller = 0;
    guint Watchdog = 0;
    bool TimedOut = false;

    explicit DialogScript(std::vector<std::function<bool()>> steps);
    ~DialogScript() { Stop(); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;
    bool Finished() const { return Next == Steps.size(); }
    void Stop();
};

// Answers every message box the program opens with a click on its button, again every
// few checks while it stays, and keeps the title and texts each one showed.
struct MessageBoxWatch {
    std::vector<std::string> Seen;   // "title: text"
    guint Source = 0;

    MessageBoxWatch();
    ~MessageBoxWatch();
    MessageBoxWatch(const MessageBoxWatch&) = delete;
    MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;
    void Answer(GtkWidget* dialog);
};

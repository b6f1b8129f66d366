// Talking to dialogs that block in loops of their own: the open dialogs, a script of steps
// run from a GLib timeout, and a watch that answers every message box.
#include "dialog_driver.h"

#include "gui_driver.h"

namespace {

// Drives GTK dialogs from GLib timeouts, which go on firing while a dialog blocks in its own loop.
// A DialogScript polls its steps in order: a tick runs on through steps that report true and stops
// at the first false one, which the next tick tries again. MessageBoxWatch hands each mapped
// dialog to Answer. The timeouts hold bare pointers to these objects, so each source must be
// removed before its object goes.
gboolean RunScriptStep(gpointer data)
{
    DialogScript* script = static_cast<DialogScript*>(data);
    while (!script->Finished() && script->Steps[script->Next]())
        ++script->Next;
    if (!script->Finished())
        return TRUE;
    // Returning FALSE removes the source, so its id is cleared first; Stop would otherwise remove
    // a source that is gone.
    script->Poller = 0;
    return FALSE;
}

// Dialogs gives a list of its own, so destroying windows does not disturb the walk. Returning TRUE
// keeps the source alive, so Watchdog stays a valid id until Stop removes it.
gboolean CloseEveryDialog(gpointer data)
{
    static_cast<DialogScript*>(data)->TimedOut = true;
    for (GtkWidget* dialog : Dialogs()) {
        if (GTK_IS_ABOUT_DIALOG(dialog))
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
        else
            gtk_widget_destroy(dialog);
    }
    return TRUE;
}

// Buttons are not entered, which keeps their captions out of the collected texts.
void CollectLabels(GtkWidget* widget, gpointer texts)
{
    if (GTK_IS_LABEL(widget))
        static_cast<std::vector<std::string>*>(texts)->push_back(gtk_label_get_text(GTK_LABEL(widget)));
    else if (GTK_IS_CONTAINER(widget) && !GTK_IS_BUTTON(widget))
        gtk_container_forall(GTK_CONTAINER(widget), CollectLabels, texts);
}

gboolean CheckForMessageBoxes(gpointer watch)
{
    for (GtkWidget* dialog : Dialogs())
        if (gtk_widget_get_mapped(dialog))
            static_cast<MessageBoxWatch*>(watch)->Answer(dialog);
    return TRUE;
}

} // namespace

std::vector<GtkWidget*> Dialogs()
{
    std::vector<GtkWidget*> dialogs;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
        if (GTK_IS_DIALOG(item->data))
            dialogs.push_back(GTK_WIDGET(item->data));
    // Frees only the list; the widgets still belong to GTK.
    g_list_free(windows);
    return dialogs;
}

DialogScript::DialogScript(std::vector<std::function<bool()>> steps) : Steps(std::move(steps))
{
    Poller = g_timeout_add(20, RunScriptStep, this);
    Watchdog = g_timeout_add(10000, CloseEveryDialog, this);
}

void DialogScript::Stop()
{
    if (Poller)
        g_source_remove(Poller);
    if (Watchdog)
        g_source_remove(Watchdog);
    // Cleared ids let Stop run twice, once by hand and again from the destructor.
    Poller = 0;
    Watchdog = 0;
}

MessageBoxWatch::MessageBoxWatch()
{
    Source = g_timeout_add(50, CheckForMessageBoxes, this);
}

MessageBoxWatch::~MessageBoxWatch()
{
    g_source_remove(Source);
}

// The first check records what the box shows; the second clicks its button, and every
// sixth after that clicks again while the box stays.
void MessageBoxWatch::Answer(GtkWidget* dialog)
{
    std::vector<GtkWidget*> buttons = ChildrenOf(gtk_dialog_get_action_area(GTK_DIALOG(dialog)),
                                                 [](GtkWidget* w) { return GTK_IS_BUTTON(w) != FALSE; });
    GtkWidget* button = buttons.empty() ? nullptr : buttons[0];
    // GTK 2 gives a widget a width of 1 until it is laid out, and a click before that would miss.
    if (!button || !gtk_widget_get_mapped(button) || button->allocation.width <= 1)
        return;
    // The count is kept on the dialog itself, so every new box starts at 0.
    int checks = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), "checks"));
    g_object_set_data(G_OBJECT(dialog), "checks", GINT_TO_POINTER(checks + 1));
    if (checks == 0) {
        std::vector<std::string> texts;
        CollectLabels(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), &texts);
        std::string seen = std::string(gtk_window_get_title(GTK_WINDOW(dialog))) + ":";
        for (const std::string& text : texts)
            seen += " " + text;
        Seen.push_back(seen);
    }
    // Clicks at counts 1, 7, 13 and so on; with checks 50 ms apart that is about every 300 ms.
    if (checks % 6 == 1)
        ClickWidgetMiddle(button);
}

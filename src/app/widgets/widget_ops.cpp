// Changes the program makes to its own widgets, muted so that they raise no events.
#include "app/widgets/widget_ops.h"

#include "app/core/event_queue.h"

GCallback EntryChangeHandler = nullptr;

void SetEntryTextMuted(GtkWidget* entry, const std::string& utf8)
{
    EventMute mute;
    gpointer handler = reinterpret_cast<gpointer>(EntryChangeHandler);
    if (handler)
        g_signal_handlers_block_matched(entry, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, handler, nullptr);
    gtk_entry_set_text(GTK_ENTRY(entry), utf8.c_str());
    if (handler)
        g_signal_handlers_unblock_matched(entry, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, handler, nullptr);
}

void SetComboActiveMuted(GtkWidget* combo, int index)
{
    EventMute mute;
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), index);
}

std::string EntryText(GtkWidget* entry)
{
    return gtk_entry_get_text(GTK_ENTRY(entry));
}

void SetAccessibleName(GtkWidget* widget, const char* name)
{
    atk_object_set_name(gtk_widget_get_accessible(widget), name);
}

// The size drop-down: filled from the base folder's subfolders, selected by text.
#include "scan/size_combo.h"

#include "app/core/app_state.h"
#include "app/core/event_queue.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "app/widgets/widget_text.h"
#include "list/core/sort_order.h"
#include "scan/core/size_folders.h"

void FillSizeCombo()
{
    // removing the items is not muted: when one was selected, its loss reaches the dispatcher
    gtk_list_store_clear(GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(Ui.SizeCombo))));
    App.SizeFolders.clear();
    ScanSizeFolders(App.BaseFolder, App.SizeFolders);
    SortFolderNames(App.SizeFolders);
    {
        EventMute mute;
        for (const std::string& name : App.SizeFolders)
            gtk_combo_box_append_text(GTK_COMBO_BOX(Ui.SizeCombo), ShownText(name).c_str());
    }
    SetComboActiveMuted(Ui.SizeCombo, -1);
}

SizeEntryResult SelectSizeEntry(GtkWidget* combo, const std::string& text)
{
    int index = SizeEntryIndex(App.SizeFolders, text);
    if (index < 0)
        return SizeEntryNone;
    SetComboActiveMuted(combo, index);
    return App.SizeFolders[static_cast<size_t>(index)] == text ? SizeEntryExact : SizeEntryFallback;
}

bool SelectedSizeFolder(std::string& name)
{
    int index = gtk_combo_box_get_active(GTK_COMBO_BOX(Ui.SizeCombo));
    if (index < 0 || static_cast<size_t>(index) >= App.SizeFolders.size())
        return false;
    name = App.SizeFolders[static_cast<size_t>(index)];
    return true;
}

// The folder chooser that picks another base folder.
#include "scan/base_folder.h"

#include "app/core/app_state.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_ops.h"
#include "app/widgets/widget_text.h"
#include "scan/core/paths.h"

namespace {

// The chooser hands back the file system's own bytes, which stay as they are.
std::string RunFolderChooser(const std::string& current)
{
    GtkWidget* dialog = gtk_file_chooser_dialog_new(ProgramTextToUtf8("Choose path for icons ...").c_str(), nullptr,
                                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, GTK_STOCK_CANCEL,
                                                    GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT,
                                                    nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    if (!current.empty())
        gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), current.c_str());
    std::string chosen;
    // Blocks in a nested main loop until the dialog is answered; cancelling or closing it gives
    // another response and leaves chosen empty.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // GTK hands over a newly allocated name, or null when the choice has no local path; chosen
        // takes its text before g_free.
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            if (*name)
                chosen = EnsureTrailingSlash(name);
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

} // namespace

std::string ChooseBaseFolder(const std::string& current)
{
    std::string chosen = RunFolderChooser(current);
    // Empty means nothing was chosen. The comparison is of text alone, so the same folder spelled
    // another way counts as new.
    if (chosen.empty() || chosen == current)
        return current;
    App.BaseFolder = chosen;
    // The entry gets what ShownText makes of the path, while App.BaseFolder holds the chosen path
    // itself.
    SetEntryTextMuted(Ui.PathEntry, ShownText(App.BaseFolder));
    return chosen;
}

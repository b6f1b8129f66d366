// The program's about box.
#include "app/about_box.h"

#include <gtk/gtk.h>

namespace {

// the same text as the LICENSE file at the top of the source tree
const char* const LicenceText =
    "MIT License\n"
    "\n"
    "Copyright (c) 2026 The Glimmerbox developers\n"
    "\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
    "of this software and associated documentation files (the \"Software\"), to deal\n"
    "in the Software without restriction, including without limitation the rights\n"
    "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
    "copies of the Software, and to permit persons to whom the Software is\n"
    "furnished to do so, subject to the following conditions:\n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n"
    "\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
    "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
    "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
    "SOFTWARE.\n";

void SetAboutTexts(GtkAboutDialog* about)
{
    gtk_about_dialog_set_program_name(about, "Glimmerbox");
    gtk_about_dialog_set_version(about, "v0.14");
    gtk_about_dialog_set_copyright(about, "Copyright (c) 2026 The Glimmerbox developers");
    gtk_about_dialog_set_comments(about, "Lists icon-folders & subfolders\nA Brindle-Tool");
    gtk_about_dialog_set_license(about, LicenceText);
    gtk_about_dialog_set_website(about, "https://github.com/glimmerbox/glimmerbox");
}

} // namespace

// The logo is read from the working directory at every opening, so a picture put there
// while the program runs shows the next time.
void ShowAboutBox()
{
    GdkPixbuf* logo = gdk_pixbuf_new_from_file("Glimmerbox.png", nullptr);
    GtkWidget* about = gtk_about_dialog_new();
    SetAboutTexts(GTK_ABOUT_DIALOG(about));
    if (logo) {
        gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(about), logo);
        g_object_unref(logo);
    }
    gtk_dialog_run(GTK_DIALOG(about));
    gtk_widget_destroy(about);
}

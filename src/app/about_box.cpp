// The program's about box.
#include "app/about_box.h"

#include "app/licence_text.h"
#include "app/widgets/picture_pixbuf.h"
#include "program_version.h"

#include <gtk/gtk.h>
#include <string>

namespace {

// The logo file in the working folder comes first; started from the desktop menu the
// program finds its own installed icon instead, shown at the size of the logo file.
constexpr const char* LogoFile = "Glimmerbox.png";
constexpr const char* InstalledIconName = "glimmerbox";
constexpr int LogoSide = 64;

void SetAboutTexts(GtkAboutDialog* about)
{
    gtk_about_dialog_set_program_name(about, "Glimmerbox");
    gtk_about_dialog_set_version(about, (std::string("v") + ProgramVersion).c_str());
    gtk_about_dialog_set_copyright(about, "Copyright (c) 2026 The Glimmerbox developers");
    gtk_about_dialog_set_comments(about, "Lists icon-folders & subfolders\nA Brindle-Tool");
    gtk_about_dialog_set_license(about, LicenceText);
    gtk_about_dialog_set_website(about, ProgramWebsite);
}

// A theme without the logo's own size gives the nearest one it has; its longer side is
// brought to the logo's. Takes the icon over.
GdkPixbuf* ScaledToLogoSide(GdkPixbuf* icon)
{
    const int width = gdk_pixbuf_get_width(icon);
    const int height = gdk_pixbuf_get_height(icon);
    const int longer = width > height ? width : height;
    if (longer == LogoSide)
        return icon;
    const int scaledWidth = width * LogoSide / longer > 0 ? width * LogoSide / longer : 1;
    const int scaledHeight = height * LogoSide / longer > 0 ? height * LogoSide / longer : 1;
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(icon, scaledWidth, scaledHeight, GDK_INTERP_HYPER);
    g_object_unref(icon);
    return scaled;
}

// The hicolor icon that the install puts in place, found where the icon theme looks
// (the data folders of the desktop, so any install prefix).
GdkPixbuf* LoadInstalledIcon()
{
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), InstalledIconName,
                                                   LogoSide, GTK_ICON_LOOKUP_NO_SVG);
    if (!info)
        return nullptr;
    const gchar* file = gtk_icon_info_get_filename(info);
    GdkPixbuf* icon = file ? LoadPictureFile(file) : nullptr;
    gtk_icon_info_free(info);
    return icon ? ScaledToLogoSide(icon) : nullptr;
}

// Through the PNG reader: only a regular file is opened, and a picture beyond its
// bounds (a huge one, a fifo) gives no logo rather than exhausting memory or blocking.
GdkPixbuf* LoadAboutLogo()
{
    GdkPixbuf* logo = LoadPictureFile(LogoFile);
    return logo ? logo : LoadInstalledIcon();
}

} // namespace

// The logo is read at every opening, so a picture put in the working folder while the
// program runs shows the next time.
void ShowAboutBox()
{
    GdkPixbuf* logo = LoadAboutLogo();
    GtkWidget* about = gtk_about_dialog_new();
    SetAboutTexts(GTK_ABOUT_DIALOG(about));
    if (logo) {
        gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(about), logo);
        g_object_unref(logo);
    }
    gtk_dialog_run(GTK_DIALOG(about));
    gtk_widget_destroy(about);
}

// The message box and the about box in a real X server, driven by real input while they run.
#include "app/about_box.h"
#include "app/core/app_state.h"
#include "app/core/event_queue.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "gui_fixture.h"
#include "program_version.h"
#include "temp_tree.h"

#include <fstream>
#include <functional>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

// The open box of that kind (a message box or the about box) once the window manager has
// placed it and given it the keyboard focus, so that keys reach it and clicks land where its
// widgets are; null while there is none. GTK counts a window as mapped as soon as it has
// asked for it, before the window manager has placed it.
GtkWidget* FocusedBox(bool about)
{
    for (GtkWidget* dialog : Dialogs())
        if (bool(GTK_IS_ABOUT_DIALOG(dialog)) == about && gtk_widget_get_mapped(dialog) &&
            gtk_window_has_toplevel_focus(GTK_WINDOW(dialog)))
            return dialog;
    return nullptr;
}

GtkWidget* MappedBox(bool about)
{
    for (GtkWidget* dialog : Dialogs())
        if (bool(GTK_IS_ABOUT_DIALOG(dialog)) == about && gtk_widget_get_mapped(dialog))
            return dialog;
    return nullptr;
}

GtkWidget* OkButton(GtkWidget* box)
{
    if (!box)
        return nullptr;
    auto buttons = ChildrenOf(gtk_dialog_get_action_area(GTK_DIALOG(box)),
                              [](GtkWidget* w) { return GTK_IS_BUTTON(w) != FALSE; });
    return buttons.size() == 1 ? buttons[0] : nullptr;
}

std::string NoteText(GtkWidget* box)
{
    auto labels = ChildrenOf(gtk_dialog_get_content_area(GTK_DIALOG(box)),
                             [](GtkWidget* w) { return GTK_IS_LABEL(w) != FALSE; });
    return labels.size() == 1 ? gtk_label_get_text(GTK_LABEL(labels[0])) : "<no single label>";
}

void SendClick(GtkWidget* widget)
{
    if (widget)
        ClickWidgetMiddle(widget);
    else
        ADD_FAILURE() << "nothing to click";
}

bool QueueHolds(EventKind kind, intptr_t source)
{
    for (const AppEvent& event : EventQueue)
        if (event.Kind == kind && event.Source == source)
            return true;
    return false;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct BoxTest : ::testing::Test {
    TempTree Tree;
    void SetUp() override
    {
        Tree.File("32x32/a.png", MakePng(16, 16));
        OpenAppOn(Tree.Root);
        ASSERT_TRUE(WaitForIconCount());
        EventQueue.clear();
    }
    void TearDown() override { CloseApp(); }
    // Dispatches until the script is through and every box is gone again.
    void RunScript(DialogScript& script)
    {
        EXPECT_TRUE(PumpUntil([&] { return (script.Finished() || script.TimedOut) && Dialogs().empty(); }, 20000));
        EXPECT_FALSE(script.TimedOut) << "a box was still open after 10 s; stopped at step " << script.Next;
        script.Stop();
    }
};

using MessageBoxTest = BoxTest;

TEST_F(MessageBoxTest, HelpButtonShowsANoteThatTheWindowManagerCannotCloseOrResize)
{
    ClickWidget(Ui.HelpButton, 14, 14);
    DialogScript script({
        [] { return FocusedBox(false) != nullptr; },
        [] {
            GtkWidget* box = FocusedBox(false);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Glimmerbox");
            EXPECT_EQ(NoteText(box), "Still no help available");
            GtkWidget* ok = OkButton(box);
            EXPECT_TRUE(ok && gtk_widget_has_focus(ok)) << "OK has the keyboard focus";
            if (ok) {
                EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(ok)), GTK_STOCK_OK);
                EXPECT_TRUE(gtk_button_get_use_stock(GTK_BUTTON(ok)));
            }
            EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(box)));
            EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), nullptr);
            // flags, functions move + minimise, decorations border + title + menu + minimise
            EXPECT_EQ(XProperty(box, "_MOTIF_WM_HINTS"), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0xc, 0x3a, 0x0, 0x0\n");
            // openbox keeps its close button whatever the hints say, but follows them otherwise
            std::string actions = XProperty(box, "_NET_WM_ALLOWED_ACTIONS");
            EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
            EXPECT_NE(actions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << actions;
            for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE"})
                EXPECT_EQ(actions.find(refused), std::string::npos) << actions;
            // centred on the 1600 x 1200 screen
            GdkRectangle frame;
            gdk_window_get_frame_extents(box->window, &frame);
            EXPECT_NEAR(frame.x + frame.width / 2, 800, 20);
            EXPECT_NEAR(frame.y + frame.height / 2, 600, 20);
            return true;
        },
        [] {
            SendClick(OkButton(FocusedBox(false)));
            return true;
        },
    });
    RunScript(script);
}

TEST_F(MessageBoxTest, OkEnterAndSpaceConfirmAndEscapeCloses)
{
    enum How { Mouse, Key, WindowManager };
    struct Case {
        const char* name;
        How how;
        guint key;
        const char* title;   // program texts, ISO-8859-15
        const char* text;
        const char* shownTitle;
        const char* shownText;
        int result;
    };
    const Case cases[] = {
        {"mouse on OK", Mouse, 0, "Glimmerbox", "Path saved in Clipboard", "Glimmerbox", "Path saved in Clipboard", 1},
        {"Enter", Key, GDK_Return, "Caf\xe9", "5 \xa4\nsecond line", "Caf\xc3\xa9", "5 \xe2\x82\xac\nsecond line", 1},
        {"Space", Key, GDK_space, "Glimmerbox", "", "Glimmerbox", "", 1},
        {"Escape", Key, GDK_Escape, "Glimmerbox", "Still no help available", "Glimmerbox", "Still no help available", 0},
        {"window manager's close", WindowManager, 0, "Glimmerbox", "x", "Glimmerbox", "x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long boxWindow = 0;
        DialogScript script({
            [] { return FocusedBox(false) != nullptr; },
            [&c, &boxWindow] {
                GtkWidget* box = FocusedBox(false);
                boxWindow = WindowXid(box);
                EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), c.shownTitle);
                EXPECT_EQ(NoteText(box), c.shownText);
                GtkWidget* ok = OkButton(box);
                EXPECT_TRUE(ok && gtk_widget_has_focus(ok));
                if (c.how == Mouse)
                    SendClick(ok);
                else if (c.how == Key)
                    SendKey(box, c.key);
                else
                    RunCommand("wmctrl -i -c " + std::to_string(WindowXid(box)));
                return true;
            },
        });
        int result = ShowMessageBox(c.title, c.text);
        EXPECT_TRUE(script.Finished());
        EXPECT_FALSE(script.TimedOut);
        EXPECT_EQ(result, c.result);
        // gone from the screen before ShowMessageBox returns, with GTK not run since
        EXPECT_TRUE(Dialogs().empty());
        // with no box seen there is no window to ask about: xwininfo -id 0 would wait for
        // a click to pick one
        ASSERT_NE(boxWindow, 0ul) << "the box never showed";
        std::string shown = RunCommand("timeout 20 xwininfo -id " + std::to_string(boxWindow) + " 2>&1");
        EXPECT_NE(shown.find("No such window"), std::string::npos) << shown;
        script.Stop();
    }
}

// Clicks on the main window while a note is open are queued, not dispatched: the second
// note and the about box each appear only after the box before them has closed.
TEST_F(MessageBoxTest, ClicksDuringANoteWaitUntilItIsConfirmed)
{
    ClickWidget(Ui.HelpButton, 14, 14);
    GtkWidget* first = nullptr;
    DialogScript script({
        [&] { return (first = FocusedBox(false)) != nullptr; },
        [] {
            SendClick(Ui.HelpButton);
            SendClick(Ui.AboutButton);
            return true;
        },
        [] { return QueueHolds(EventKind::WidgetEvent, AboutButtonId); },
        [&] {
            EXPECT_TRUE(QueueHolds(EventKind::WidgetEvent, HelpButtonId));
            EXPECT_EQ(Dialogs().size(), 1u);
            g_object_set_data(G_OBJECT(first), "seen", first);
            SendClick(OkButton(first));
            return true;
        },
        [] {
            GtkWidget* box = FocusedBox(false);
            return box && !g_object_get_data(G_OBJECT(box), "seen");
        },
        [] {
            EXPECT_EQ(Dialogs().size(), 1u) << "the first note is gone";
            EXPECT_EQ(MappedBox(true), nullptr) << "no about box yet";
            SendClick(OkButton(MappedBox(false)));
            return true;
        },
        [] { return FocusedBox(true) != nullptr; },
        [] {
            EXPECT_EQ(Dialogs().size(), 1u) << "the second note is gone";
            SendKey(FocusedBox(true), GDK_Escape);
            return true;
        },
    });
    RunScript(script);
}

TEST_F(MessageBoxTest, CloseRequestDuringANoteEndsTheLoopAfterIt)
{
    ClickWidget(Ui.HelpButton, 14, 14);
    DialogScript script({
        [] { return FocusedBox(false) != nullptr; },
        [] {
            // a real close request through the window manager, as its close button sends it
            RunCommand("wmctrl -i -c " + std::to_string(WindowXid(Ui.MainWindow)));
            return true;
        },
        [] { return QueueHolds(EventKind::CloseRequest, 0); },
        [] {
            EXPECT_EQ(App.QuitRequested, 0);
            EXPECT_NE(MappedBox(false), nullptr) << "the note stays until it is confirmed";
            EXPECT_TRUE(gtk_widget_get_mapped(Ui.MainWindow));
            SendClick(OkButton(MappedBox(false)));
            return true;
        },
    });
    EXPECT_TRUE(PumpUntil([&] { return App.QuitRequested != 0 || script.TimedOut; }, 20000));
    EXPECT_NE(App.QuitRequested, 0);
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut);
    EXPECT_TRUE(Dialogs().empty());
}

struct AboutBoxTest : BoxTest {
    char* OldFolder = nullptr;
    TempTree WorkFolder;
    TempTree Installed; // a data folder's icons/, as an install puts them there
    TempTree NotInstalled;
    void SetUp() override
    {
        BoxTest::SetUp();
        OldFolder = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(WorkFolder.Root.c_str()), 0);
        const std::string index = "[Icon Theme]\nName=Hicolor\nDirectories=256x256/apps\n\n"
                                  "[256x256/apps]\nSize=256\nContext=Applications\nType=Threshold\n";
        for (TempTree* icons : {&Installed, &NotInstalled})
            icons->File("hicolor/index.theme", index);
        Installed.CopyFrom("hicolor/256x256/apps/glimmerbox.png",
                           GLIMMER_SOURCE_DIR "/resources/icons/256x256/glimmerbox.png");
    }
    void TearDown() override
    {
        if (OldFolder && chdir(OldFolder) != 0)
            ADD_FAILURE() << "cannot return to the old working folder";
        free(OldFolder);
        BoxTest::TearDown();
    }
    // Setting the path also makes the icon theme forget what it found before.
    void LookForIconsIn(const TempTree& icons)
    {
        const gchar* path[] = {icons.Root.c_str()};
        gtk_icon_theme_set_search_path(gtk_icon_theme_get_default(), path, 1);
    }
};

std::vector<GtkWidget*> VisibleButtons(GtkWidget* about, const char* label)
{
    return ChildrenOf(gtk_dialog_get_action_area(GTK_DIALOG(about)), [label](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && gtk_widget_get_visible(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
               std::string(gtk_button_get_label(GTK_BUTTON(w))) == label;
    });
}

GtkWidget* ImageShowing(GtkWidget* widget, GdkPixbuf* picture)
{
    if (GTK_IS_IMAGE(widget) && gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_PIXBUF &&
        gtk_image_get_pixbuf(GTK_IMAGE(widget)) == picture)
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkWidget* found = nullptr;
    for (GtkWidget* child : ChildrenOf(widget, [](GtkWidget*) { return true; }))
        if (!found)
            found = ImageShowing(child, picture);
    return found;
}

void ExpectAboutTexts(GtkAboutDialog* about)
{
    EXPECT_STREQ(gtk_about_dialog_get_program_name(about), "Glimmerbox");
    EXPECT_EQ(std::string(gtk_about_dialog_get_version(about)), std::string("v") + ProgramVersion);
    EXPECT_STREQ(gtk_about_dialog_get_copyright(about), "Copyright (c) 2026 The Glimmerbox developers");
    EXPECT_STREQ(gtk_about_dialog_get_comments(about), "Lists icon-folders & subfolders\nA Brindle-Tool");
    EXPECT_EQ(std::string(gtk_about_dialog_get_license(about)), FileText(GLIMMER_SOURCE_DIR "/LICENSE"));
    EXPECT_STREQ(gtk_about_dialog_get_website(about), "https://github.com/glimmerbox/glimmerbox");
    EXPECT_EQ(gtk_about_dialog_get_authors(about), nullptr);
    EXPECT_EQ(gtk_about_dialog_get_documenters(about), nullptr);
    EXPECT_EQ(gtk_about_dialog_get_artists(about), nullptr);
    EXPECT_EQ(gtk_about_dialog_get_translator_credits(about), nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about)), nullptr);
    // GTK's own title, its licence button, no credits
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(about)), "About Glimmerbox");
    EXPECT_EQ(VisibleButtons(GTK_WIDGET(about), "_License").size(), 1u);
    EXPECT_TRUE(VisibleButtons(GTK_WIDGET(about), "C_redits").empty());
}


// A logo taken from anywhere is shown at its own size.
void ExpectLogoShown(GtkWidget* about, GdkPixbuf* logo, int side)
{
    ASSERT_TRUE(logo != nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(logo), side);
    EXPECT_EQ(gdk_pixbuf_get_height(logo), side);
    GtkWidget* image = ImageShowing(about, logo);
    ASSERT_NE(image, nullptr);
    GtkRequisition size = {0, 0};
    gtk_widget_get_child_requisition(image, &size);
    EXPECT_EQ(size.width, side) << "the logo at its own size";
    EXPECT_EQ(size.height, side);
}

// The logo is read from the working folder at each opening, else from the installed icon;
// a logo file that is no usable picture (a fifo nobody writes to, a picture beyond the
// decoder's bounds) is passed over without blocking. Every way of closing the box ends it,
// and the box is built anew each time.
TEST_F(AboutBoxTest, ShowsTheWorkingFoldersLogoElseTheInstalledIcon)
{
    enum Close { EscapeKey, CloseButton, WindowManager };
    enum LogoFile { NoFile, GoodPicture, Fifo, TooLarge };
    struct Case {
        const char* name;
        LogoFile logoFile;
        bool installed;
        int shownSide; // 0: no logo
        Close close;
    };
    const Case cases[] = {
        {"no logo file, nothing installed, Escape", NoFile, false, 0, EscapeKey},
        {"logo file, close button", GoodPicture, true, 64, CloseButton},
        // the installed 256 px icon, brought to the logo file's 64 px
        {"logo file gone again, installed icon, window manager", NoFile, true, 64, WindowManager},
        {"a fifo named like the logo, nothing installed", Fifo, false, 0, EscapeKey},
        {"a fifo named like the logo, installed icon", Fifo, true, 64, EscapeKey},
        {"a logo larger than the decoder takes", TooLarge, false, 0, EscapeKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink("Glimmerbox.png");
        if (c.logoFile == GoodPicture)
            WorkFolder.CopyFrom("Glimmerbox.png", GLIMMER_SOURCE_DIR "/Glimmerbox.png");
        else if (c.logoFile == Fifo)
            WorkFolder.Fifo("Glimmerbox.png");
        else if (c.logoFile == TooLarge)
            WorkFolder.File("Glimmerbox.png", MakePng(4100, 4100));
        LookForIconsIn(c.installed ? Installed : NotInstalled);
        ClickWidget(Ui.AboutButton, 14, 14);
        DialogScript script({
            [] { return FocusedBox(true) != nullptr; },
            [&c] {
                GtkWidget* about = FocusedBox(true);
                ExpectAboutTexts(GTK_ABOUT_DIALOG(about));
                GdkPixbuf* logo = gtk_about_dialog_get_logo(GTK_ABOUT_DIALOG(about));
                if (c.shownSide)
                    ExpectLogoShown(about, logo, c.shownSide);
                else
                    EXPECT_EQ(logo, nullptr);
                return true;
            },
            [&c] {
                GtkWidget* about = FocusedBox(true);
                if (c.close == EscapeKey)
                    SendKey(about, GDK_Escape);
                else if (c.close == CloseButton)
                    SendClick(VisibleButtons(about, GTK_STOCK_CLOSE).empty() ? nullptr
                                                                            : VisibleButtons(about, GTK_STOCK_CLOSE)[0]);
                else
                    RunCommand("wmctrl -i -c " + std::to_string(WindowXid(about)));
                return true;
            },
        });
        RunScript(script);
    }
}

} // namespace

// Dragging a row out of the icon list in a real X server: xdotool drags it onto a drop
// target of the test's own (tests/drop_target.cpp, another process), which records the URI
// and the text it is given.
#include "app/core/event_queue.h"
#include "app/main_window.h"
#include "gui_fixture.h"
#include "list/icon_selection.h"
#include "list/icon_store.h"
#include "temp_tree.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The drop target, its window on the screen and the lines it has printed so far.
struct DropTarget {
    GPid Pid = 0;
    int Out = -1;
    std::string Printed;
    int X = 0, Y = 0, Width = 0, Height = 0;

    DropTarget()
    {
        const gchar* argv[] = {GLIMMER_DROP_TARGET, "1200", "300", nullptr};
        if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                      nullptr, &Pid, nullptr, &Out, nullptr, nullptr))
            return;
        fcntl(Out, F_SETFL, O_NONBLOCK);
        std::string ready;
        if (WaitForLine("ready ", ready))
            std::istringstream(ready) >> X >> Y >> Width >> Height;
    }
    ~DropTarget()
    {
        if (Out >= 0)
            close(Out);
        if (Pid != 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
    // Reads what it printed, the program's loop kept running; value is the rest of the
    // first line beginning with prefix, which is then forgotten with the lines before it.
    bool WaitForLine(const std::string& prefix, std::string& value, int timeoutMs = 10000)
    {
        gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
        for (;;) {
            size_t at = 0;
            while (at < Printed.size()) {
                size_t end = Printed.find('\n', at);
                if (end == std::string::npos)
                    break;
                if (Printed.compare(at, prefix.size(), prefix) == 0) {
                    value = Printed.substr(at + prefix.size(), end - at - prefix.size());
                    Printed.erase(0, end + 1);
                    return true;
                }
                at = end + 1;
            }
            if (g_get_monotonic_time() >= deadline)
                return false;
            char buffer[4096];
            ssize_t n = read(Out, buffer, sizeof buffer);
            if (n > 0)
                Printed.append(buffer, static_cast<size_t>(n));
            else
                PumpFor(10);
        }
    }
};

std::string Unescaped(const std::string& escaped)
{
    gchar* bytes = g_strcompress(escaped.c_str());
    std::string text = bytes;
    g_free(bytes);
    return text;
}

// A point on row in root coordinates.
void RowOnScreen(int row, int& x, int& y)
{
    GdkRectangle area = IconRowArea(row >= 0 ? row : IconRowCount() - 1);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(Ui.IconList)), &originX, &originY);
    x = originX + 60;
    y = originY + (row >= 0 ? area.y + area.height / 2 : area.y + area.height + 40);
}

// xdotool presses the first button at (x, y), moves in steps to the target's middle and
// lets go there; it runs beside the program's loop, which answers the drag meanwhile.
GPid DragWithXdotool(int x, int y, const DropTarget& target)
{
    int toX = target.X + target.Width / 2;
    int toY = target.Y + target.Height / 2;
    std::ostringstream script;
    script << "xdotool mousemove " << x << " " << y << " sleep 0.2 mousedown 1 sleep 0.2"
           << " mousemove " << x + 10 << " " << y + 4 << " sleep 0.2"
           << " mousemove " << x + 40 << " " << y + 10 << " sleep 0.3"
           << " mousemove " << (x + toX) / 2 << " " << (y + toY) / 2 << " sleep 0.3"
           << " mousemove " << toX << " " << toY << " sleep 0.3"
           << " mousemove " << toX + 5 << " " << toY + 5 << " sleep 0.5 mouseup 1";
    const gchar* argv[] = {"sh", "-c", nullptr, nullptr};
    std::string command = script.str();
    argv[2] = command.c_str();
    GPid pid = 0;
    g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid, nullptr);
    return pid;
}

void WaitForXdotool(GPid pid)
{
    gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (waitpid(pid, nullptr, WNOHANG) == 0 && g_get_monotonic_time() < deadline)
        PumpFor(20);
}

std::vector<std::string> ListedNames()
{
    std::vector<std::string> names;
    for (int row = 0; row < IconRowCount(); ++row)
        names.push_back(RowRawText(row, IconRawPathColumn) + RowRawText(row, IconRawNameColumn));
    return names;
}

} // namespace

TEST(DragTest, ARowDraggedOutGivesItsFileAsAUriAndItsPathAsText)
{
    const std::string replacement = "\xef\xbf\xbd";   // U+FFFD
    struct Case { std::string name; std::string uriName; std::string text; } cases[] = {
        {"plain.png", "plain.png", "plain.png"},
        {"with space & #.png", "with%20space%20&%20%23.png", "with space & #.png"},
        {"日本€.png", "%E6%97%A5%E6%9C%AC%E2%82%AC.png", "日本€.png"},
        // a name that is not UTF-8: exact in the URI, in its display form as text
        {"l\xe9gume.png", "l%E9gume.png", "l" + replacement + "gume.png"},
    };
    TempTree tree;
    for (const Case& c : cases)
        tree.File("32x32/" + c.name, MakePng(24, 24));
    ASSERT_TRUE(OpenAppFilled(tree.Root));
    DropTarget target;
    ASSERT_GT(target.Width, 0) << "the drop target did not show";
    const std::vector<std::string> before = ListedNames();
    const std::string status = StatusText();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int row = -1;
        for (int i = 0; i < IconRowCount(); ++i)
            if (RowRawText(i, IconRawNameColumn) == c.name)
                row = i;
        ASSERT_GE(row, 0);
        int x = 0;
        int y = 0;
        RowOnScreen(row, x, y);
        WaitForXdotool(DragWithXdotool(x, y, target));
        std::string action, uri, text;
        ASSERT_TRUE(target.WaitForLine("action ", action));
        EXPECT_EQ(action, "copy");
        ASSERT_TRUE(target.WaitForLine("uri ", uri));
        EXPECT_EQ(Unescaped(uri), "file://" + tree.Root + "32x32/" + c.uriName + "\r\n");
        gchar* file = g_filename_from_uri(("file://" + tree.Root + "32x32/" + c.uriName).c_str(), nullptr, nullptr);
        EXPECT_EQ(std::string(file ? file : ""), tree.Root + "32x32/" + c.name) << "the bytes come back";
        g_free(file);
        ASSERT_TRUE(target.WaitForLine("text ", text));
        EXPECT_EQ(Unescaped(text), tree.Root + "32x32/" + c.text);
        // the list is as it was; the pressed row is the selected one
        EXPECT_EQ(ListedNames(), before);
        EXPECT_EQ(StatusText(), status);
        EXPECT_EQ(SelectedIconRow(), row);
    }

    // pressed below the rows: no drag, nothing dropped
    int x = 0;
    int y = 0;
    RowOnScreen(-1, x, y);
    WaitForXdotool(DragWithXdotool(x, y, target));
    std::string action;
    EXPECT_FALSE(target.WaitForLine("action ", action, 1000));
    EXPECT_EQ(ListedNames(), before);
    CloseApp();
}

// The icon list's tooltip: the problems the theme audit found in a row's file, in words.
#include "list/icon_list_tooltip.h"

#include "app/core/app_state.h"
#include "app/widgets/gui_thread.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_text.h"
#include "audit/core/shadowing.h"
#include "list/fill.h"
#include "list/fill_findings.h"
#include "png/core/png_limits.h"

#include <algorithm>
#include <cstdio>
#include <gtk/gtk.h>

namespace {

const char* const Ellipsis = "\xE2\x80\xA6";   // UTF-8; not in the program's ISO-8859-15

// A path below the walked folder from "…/" on, else whole.
std::string ShownPath(const std::string& path, const std::string& folder)
{
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
        return Ellipsis + ("/" + ShownText(path.substr(folder.size())));
    return ShownText(path);
}

// "24x24" as "24 × 24"; the sizes come from the audit itself.
std::string ShownSize(int width, int height)
{
    return ProgramTextToUtf8(std::to_string(width) + " \xD7 " + std::to_string(height));
}

std::string SizeMismatchText(const std::string& detail)
{
    int width = 0, height = 0, low = 0, high = 0;
    char comma = 0;
    if (sscanf(detail.c_str(), "%dx%d, not square%c", &width, &height, &comma) == 3 && comma == ',')
        return ProgramTextToUtf8("Picture is ") + ShownSize(width, height) +
               ProgramTextToUtf8(", not square");
    int read = sscanf(detail.c_str(), "%dx%d, expected %dx%*d to %dx", &width, &height, &low, &high);
    if (read == 4)
        return ProgramTextToUtf8("Picture is ") + ShownSize(width, height) + ProgramTextToUtf8(" in a folder of ") +
               ShownSize(low, low) + ProgramTextToUtf8(" to ") + ShownSize(high, high);
    if (read != 3)
        return ProgramTextToUtf8("Picture of the wrong size: ") + ShownText(detail);
    return ProgramTextToUtf8("Picture is ") + ShownSize(width, height) + ProgramTextToUtf8(" in a ") +
           ShownSize(low, low) + ProgramTextToUtf8(" folder");
}

const char LinkNote[] = ", through the link to ";
const char LinkSavedAsText[] = "a link saved as a text file: ";

std::string NotPngText(const std::string& detail)
{
    if (detail.compare(0, sizeof LinkSavedAsText - 1, LinkSavedAsText) == 0)
        return ProgramTextToUtf8("Not a PNG file but a link saved as a text file: ") +
               ShownText(detail.substr(sizeof LinkSavedAsText - 1));
    return ProgramTextToUtf8("Not a PNG file: " + detail);
}

std::string TooLargeText(const std::string& detail)
{
    int width = 0, height = 0;
    if (sscanf(detail.c_str(), "%dx%d", &width, &height) != 2)
        return ProgramTextToUtf8("Picture too large: " + detail);
    return ProgramTextToUtf8("Picture is ") + ShownSize(width, height) +
           ProgramTextToUtf8(", larger than ") + ShownSize(MaxPictureSide, MaxPictureSide);
}

// "GTK 3 and Qt", "GTK 2, GTK 4 and Qt 5": Qt 5 and Qt 6 together are Qt, the three GTKs GTK.
std::vector<std::string> ToolkitWords(const std::vector<std::string>& names)
{
    auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    bool allGtk = has("GTK 2") && has("GTK 3") && has("GTK 4"), bothQt = has("Qt 5") && has("Qt 6");
    std::vector<std::string> words;
    for (const std::string& name : names) {
        bool gtk = name.compare(0, 3, "GTK") == 0;
        if ((gtk && allGtk) || (!gtk && bothQt)) {
            std::string family = gtk ? "GTK" : "Qt";
            if (std::find(words.begin(), words.end(), family) == words.end())
                words.push_back(family);
        } else {
            words.push_back(name);
        }
    }
    return words;
}

std::string ListedWords(const std::vector<std::string>& words)
{
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "Never shown at its size: GTK 2 and GTK 4 show …/a/x.png, GTK 3 and Qt show …/b/x.png
// instead", or for a clash "Shown at its size by GTK 2 only: GTK 3 and Qt show …/b/x.png
// instead"; a toolkit that returns a file of the row's own folder shows the row.
std::string ReturnedOthersText(bool clash, const std::string& detail, const std::string& folder,
                               const std::string& rowFile)
{
    std::vector<std::string> own;
    std::string others;
    for (const ReturnedGroup& group : ReadReturnedText(detail)) {
        std::vector<std::string> words = ToolkitWords(group.Toolkits);
        if (clash && FolderOf(group.Path) == FolderOf(rowFile)) {
            own.insert(own.end(), group.Toolkits.begin(), group.Toolkits.end());
            continue;
        }
        others += (others.empty() ? "" : ", ") + ProgramTextToUtf8(ListedWords(words)) +
                  (words.size() == 1 ? " shows " : " show ") + ShownPath(group.Path, folder);
    }
    std::string intro = clash ? "Shown at its size by " + ListedWords(ToolkitWords(own)) + " only: "
                              : std::string("Never shown at its size: ");
    return ProgramTextToUtf8(intro) + others + ProgramTextToUtf8(" instead");
}

std::string KindText(FindingKind kind, const std::string& detail, const std::string& folder,
                     const std::string& rowFile)
{
    switch (kind) {
    case FindingKind::DanglingLink:
        return ProgramTextToUtf8("Dangling link: ") + ShownText(detail) + ProgramTextToUtf8(" does not exist");
    case FindingKind::LinkLoop:
        return ProgramTextToUtf8("Link loop: ") + ShownText(detail) + ProgramTextToUtf8(" never leads to a file");
    case FindingKind::LinkOutside:
        return ProgramTextToUtf8("Link leads outside the listed folder: ") + ShownText(detail);
    case FindingKind::SpecialFile:
        return ProgramTextToUtf8("Not a file but a " + detail);
    case FindingKind::NotPng:
        return NotPngText(detail);
    case FindingKind::Damaged:
        return ProgramTextToUtf8("Damaged PNG: ") + ShownText(detail);
    case FindingKind::TooLarge:
        return TooLargeText(detail);
    case FindingKind::SizeMismatch:
        return SizeMismatchText(detail);
    case FindingKind::Duplicate:
        return ProgramTextToUtf8("Same bytes as ") + ShownPath(detail, folder);
    case FindingKind::BadName:
        return ProgramTextToUtf8("Name that icon lookup and its cache cannot take: ") + ShownText(detail);
    case FindingKind::Shadowed:
    case FindingKind::Clash:
        return ReturnedOthersText(kind == FindingKind::Clash, detail, folder, rowFile);
    case FindingKind::RasterInScalable:
        return ProgramTextToUtf8("PNG picture in a folder that index.theme declares Scalable");
    case FindingKind::Unreadable:
        return ProgramTextToUtf8("Cannot be read: ") + ShownText(detail);
    case FindingKind::UnlistedFolder:
        return ProgramTextToUtf8("Folder not listed in ") + ShownPath(detail, folder);
    case FindingKind::IndexError:
        return ProgramTextToUtf8("index.theme: ") + ShownText(detail);
    case FindingKind::InheritsMissing:
        return ProgramTextToUtf8("Parent theme not installed: ") + ShownText(detail);
    case FindingKind::StaleCache:
        return ProgramTextToUtf8("Icon cache out of date: ") + ShownText(detail);
    case FindingKind::NotSvg:
    case FindingKind::EmbeddedRaster:
    case FindingKind::ExternalReference:
    case FindingKind::SlowToDraw:
        break;   // found in SVG files only, which the list does not hold
    }
    return "";
}

// A finding a link inherits from its target says so at its end; the words name the target.
std::string FindingText(const CheckFinding& finding, const std::string& folder, const std::string& rowFile)
{
    const std::string& detail = finding.Detail;
    size_t note = detail.rfind(LinkNote);
    FindingKind kind = finding.Kind;
    bool inherited = note != std::string::npos &&
                     (kind == FindingKind::SpecialFile || kind == FindingKind::NotPng || kind == FindingKind::Damaged ||
                      kind == FindingKind::TooLarge || kind == FindingKind::SizeMismatch ||
                      kind == FindingKind::Unreadable);
    if (!inherited)
        return KindText(finding.Kind, detail, folder, rowFile);
    return KindText(finding.Kind, detail.substr(0, note), folder, rowFile) + ProgramTextToUtf8(", through the link to ") +
           ShownText(detail.substr(note + sizeof LinkNote - 1));
}

// Tooltips are asked for, not announced: GTK needs the answer before this returns, so the
// handler looks the row up itself instead of queueing an event. It changes nothing.
gboolean OnIconListQueryTooltip(GtkWidget* widget, gint x, gint y, gboolean keyboardMode,
                                GtkTooltip* tooltip, gpointer)
{
    AssertGuiThread();
    // the findings are of the rows shown before
    if (IconListFilling())
        return FALSE;
    GtkTreeView* view = GTK_TREE_VIEW(widget);
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_tooltip_context(view, &x, &y, keyboardMode, nullptr, &path, nullptr))
        return FALSE;

    int row = gtk_tree_path_get_indices(path)[0];
    TakeFoundFindings();
    const ListFindings& findings = App.IconFindings;
    std::string text;
    size_t at = static_cast<size_t>(row);
    if (row >= 0 && at < findings.Rows.size()) {
        std::string rowFile = at < App.IconEntries.size() ? App.IconEntries[at].FolderPath + App.IconEntries[at].FileName
                                                          : std::string();
        text = RowProblemsText(findings.Rows[at], findings.Folder, rowFile);
    }
    if (!text.empty()) {
        gtk_tooltip_set_text(tooltip, text.c_str());
        gtk_tree_view_set_tooltip_row(view, tooltip, path);
    }
    gtk_tree_path_free(path);
    return !text.empty();
}

} // namespace

std::string RowProblemsText(const CheckFindings& findings, const std::string& folder, const std::string& rowFile)
{
    std::string text;
    for (const CheckFinding& finding : findings)
        text += (text.empty() ? "" : "\n") + FindingText(finding, folder, rowFile);
    return text;
}

void ConnectIconListTooltip()
{
    AssertGuiThread();
    gtk_widget_set_has_tooltip(Ui.IconList, TRUE);
    g_signal_connect(Ui.IconList, "query-tooltip", G_CALLBACK(OnIconListQueryTooltip), nullptr);
}

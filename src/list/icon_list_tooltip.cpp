// The icon list's tooltip: the problems the theme audit found in a row's file, in words.
#include "list/icon_list_tooltip.h"

#include "app/core/app_state.h"
#include "app/widgets/gui_thread.h"
#include "app/widgets/main_widgets.h"
#include "app/widgets/widget_text.h"
#include "audit/core/finding_detail.h"
#include "list/fill.h"
#include "list/fill_findings.h"
#include "png/core/png_limits.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace {

// Already UTF-8, so it is joined to converted text and must not go through ProgramTextToUtf8,
// which would convert each of its three bytes as a character.
const char* const Ellipsis = "\xE2\x80\xA6";   // UTF-8; not in the program's ISO-8859-15

// A path below the walked folder from "…/" on, else whole.
std::string ShownPath(const std::string& path, const std::string& folder)
{
    // The folder has to end with '/', since that slash is cut off with it and put back after the
    // ellipsis: "/t/a/x.png" below "/t/" becomes "…/a/x.png". A path equal to the folder is not
    // longer than it and is shown whole.
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
        return Ellipsis + ("/" + ShownText(path.substr(folder.size())));
    return ShownText(path);
}

// "24x24" as "24 × 24"; the sizes come from the audit itself.
std::string ShownSize(int width, int height)
{
    // \xD7 is the multiplication sign in ISO-8859-15, so the whole string can be converted in one
    // go.
    return ProgramTextToUtf8(std::to_string(width) + " \xD7 " + std::to_string(height));
}

std::string SizeMismatchText(const CheckFinding& finding)
{
    const PictureSides& sides = finding.Sides;
    if (!sides.Known)
        return ProgramTextToUtf8("Picture of the wrong size: ") + ShownText(finding.Detail);
    std::string picture = ProgramTextToUtf8(sides.Drawn ? "Drawn for " : "Picture is ") + ShownSize(sides.Width, sides.Height);
    if (sides.NotSquare)
        return picture + ProgramTextToUtf8(", not square");
    if (sides.Low != sides.High)
        return picture + ProgramTextToUtf8(" in a folder of ") + ShownSize(sides.Low, sides.Low) +
               ProgramTextToUtf8(" to ") + ShownSize(sides.High, sides.High);
    return picture + ProgramTextToUtf8(" in a ") + ShownSize(sides.Low, sides.Low) + ProgramTextToUtf8(" folder");
}

const char LinkSavedAsText[] = "a link saved as a text file: ";

std::string NotPngText(const std::string& detail)
{
    // A detail shorter than the prefix merely compares unequal. What follows the prefix goes
    // through ShownText, apart from the program's own words.
    if (detail.compare(0, sizeof LinkSavedAsText - 1, LinkSavedAsText) == 0)
        return ProgramTextToUtf8("Not a PNG file but a link saved as a text file: ") +
               ShownText(detail.substr(sizeof LinkSavedAsText - 1));
    return ProgramTextToUtf8("Not a PNG file: " + detail);
}

std::string TooLargeText(const CheckFinding& finding)
{
    if (!finding.Sides.Known)
        return ProgramTextToUtf8("Picture too large: ") + ShownText(finding.Detail);
    return ProgramTextToUtf8("Picture is ") + ShownSize(finding.Sides.Width, finding.Sides.Height) +
           ProgramTextToUtf8(", larger than ") + ShownSize(MaxPictureSide, MaxPictureSide);
}

// "GTK 3 and Qt", "GTK 2, GTK 4 and Qt 5": Qt 5 and Qt 6 together are Qt, the three GTKs GTK.
std::vector<std::string> ToolkitWords(const std::vector<std::string>& names)
{
    // A family name replaces its members only when the whole family is present: "GTK 3", "Qt 5",
    // "Qt 6" become "GTK 3", "Qt". A name that does not begin with "GTK" is treated as a Qt one.
    auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    bool allGtk = has("GTK 2") && has("GTK 3") && has("GTK 4"), bothQt = has("Qt 5") && has("Qt 6");
    std::vector<std::string> words;
    for (const std::string& name : names) {
        bool gtk = name.compare(0, 3, "GTK") == 0;
        if ((gtk && allGtk) || (!gtk && bothQt)) {
            std::string family = gtk ? "GTK" : "Qt";
            // The family word goes in once, at the place of its first member.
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
    // The first word is tested for before the last, so a single word gets no " and " in front.
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

std::string FolderOf(const std::string& path)
{
    // The final slash is kept. A path without one gives "", so two bare file names count as being
    // in the same folder.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "GTK 3 and Qt show …/b/x.png instead at 16 to 24 (scale 1 to 3)": who shows what over one
// span, where for a clash a toolkit that returns a file of the row's own folder shows the row.
std::string SpanText(bool clash, const ReturnedSpan& span, const std::string& folder, const std::string& rowFile)
{
    std::vector<std::string> own;
    std::string others;
    for (const ReturnedGroup& group : ReturnedGroupsOf(span)) {
        std::vector<std::string> words = ToolkitWords(group.Toolkits);
        if (clash && FolderOf(group.Path) == FolderOf(rowFile)) {
            own.insert(own.end(), group.Toolkits.begin(), group.Toolkits.end());
            continue;
        }
        others += (others.empty() ? "" : ", ") + ProgramTextToUtf8(ListedWords(words)) +
                  (words.size() == 1 ? " shows " : " show ") + ShownPath(group.Path, folder);
    }
    std::string intro = clash ? "shown by " + ListedWords(ToolkitWords(own)) + " only: " : "";
    return ProgramTextToUtf8(intro) + others + ProgramTextToUtf8(" instead " + SpanSizesText(span));
}

// "Never shown: GTK 2 and GTK 4 show …/a/x.png, GTK 3 and Qt show …/b/x.png instead at 16
// (scale 1)", or for a clash "Shown by GTK 2 only: GTK 3 and Qt show …/b/x.png instead at 16
// (scale 1)"; the first few spans, and how many more.
std::string ReturnedOthersText(const CheckFinding& finding, const std::string& folder, const std::string& rowFile)
{
    const size_t shown = 4;
    bool clash = finding.Kind == FindingKind::Clash;
    if (!finding.Answers)
        return "";
    const std::vector<ReturnedSpan>& spans = finding.Answers->Spans;
    std::string text = ProgramTextToUtf8(clash ? "S" : "Never shown: ");
    for (size_t i = 0; i < spans.size() && i < shown; ++i) {
        std::string part = SpanText(clash, spans[i], folder, rowFile);
        text += (i == 0 ? "" : "; ") + (clash && i == 0 ? part.substr(1) : part);
    }
    if (spans.size() > shown)
        text += ProgramTextToUtf8("; and at " + std::to_string(spans.size() - shown) + " more ranges of sizes");
    return text;
}

std::string KindText(const CheckFinding& finding, const std::string& folder, const std::string& rowFile)
{
    const std::string& detail = finding.Detail;
    switch (finding.Kind) {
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
        return TooLargeText(finding);
    case FindingKind::SizeMismatch:
        return SizeMismatchText(finding);
    case FindingKind::Duplicate:
        return ProgramTextToUtf8("Same bytes as ") + ShownPath(detail, folder);
    case FindingKind::BadName:
        return ProgramTextToUtf8("Name that icon lookup and its cache cannot take: ") + ShownText(detail);
    case FindingKind::Shadowed:
    case FindingKind::Clash:
        return ReturnedOthersText(finding, folder, rowFile);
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
    case FindingKind::MissingName:
    case FindingKind::RemovedName:
    case FindingKind::RemovedSize:
    case FindingKind::AddedName:
        break;   // about a theme's index.theme, or found by --compare only
    }
    return "";
}

// A finding a link inherits from its target says so at its end; the words name the target.
std::string FindingText(const CheckFinding& finding, const std::string& folder, const std::string& rowFile)
{
    std::string text = KindText(finding, folder, rowFile);
    if (finding.LinkTarget.empty())
        return text;
    return text + ProgramTextToUtf8(", through the link to ") + ShownText(finding.LinkTarget);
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
    // Also turns x and y into the view's own coordinates, or takes the cursor's row in keyboard
    // mode. Only on success is there a path, which is then freed below.
    if (!gtk_tree_view_get_tooltip_context(view, &x, &y, keyboardMode, nullptr, &path, nullptr))
        return FALSE;

    // The model is a flat list, so the path's first index is the row number.
    int row = gtk_tree_path_get_indices(path)[0];
    // Has to come before App.IconFindings is read, so that findings completed by now can be in
    // this answer.
    TakeFoundFindings();
    const ListFindings& findings = App.IconFindings;
    std::string text;
    size_t at = static_cast<size_t>(row);
    // The findings may cover fewer rows than the view shows; a row beyond them gets no tooltip.
    // The entries are checked separately, and without one rowFile is empty, which matters only to
    // a clash.
    if (row >= 0 && at < findings.Rows.size()) {
        std::string rowFile = at < App.IconEntries.size() ? App.IconEntries[at].FolderPath + App.IconEntries[at].FileName
                                                          : std::string();
        text = RowProblemsText(findings.Rows[at], findings.Folder, rowFile);
    }
    if (!text.empty()) {
        // Set as plain text, not markup, so '<' or '&' in a file name shows as itself.
        gtk_tooltip_set_text(tooltip, text.c_str());
        // Ties the tooltip to the row's area, so GTK asks again once the pointer moves to another
        // row.
        gtk_tree_view_set_tooltip_row(view, tooltip, path);
    }
    gtk_tree_path_free(path);
    return !text.empty();
}

} // namespace

std::string RowProblemsText(const CheckFindings& findings, const std::string& folder, const std::string& rowFile)
{
    std::string text;
    // The line break goes before each later finding, so the text does not end with one.
    for (const CheckFinding& finding : findings)
        text += (text.empty() ? "" : "\n") + FindingText(finding, folder, rowFile);
    return text;
}

void ConnectIconListTooltip()
{
    AssertGuiThread();
    // GTK emits query-tooltip only for a widget with this property set. The view must exist by
    // now, so CreateIconList comes first.
    gtk_widget_set_has_tooltip(Ui.IconList, TRUE);
    g_signal_connect(Ui.IconList, "query-tooltip", G_CALLBACK(OnIconListQueryTooltip), nullptr);
}

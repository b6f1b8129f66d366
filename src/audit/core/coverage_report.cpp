// The coverage of themes as text for people and as JSON lines for scripts.
#include "audit/core/coverage_report.h"

#include "audit/core/path_escape.h"
#include "audit/core/report_formats.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <string>

namespace {

std::string ToolkitList(const std::vector<Toolkit>& toolkits)
{
    std::string text;
    for (Toolkit toolkit : toolkits)
        text += (text.empty() ? "" : ", ") + std::string(ToolkitName(toolkit));
    return text;
}

std::string RightAligned(const std::string& text, size_t width)
{
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The file below the theme's folder, where it lies there.
std::string ShortPath(const std::string& file, const std::string& themeFolder)
{
    return file.compare(0, themeFolder.size(), themeFolder) == 0 ? file.substr(themeFolder.size()) : file;
}

std::string ShownText(const std::vector<ShownInstead>& shown, const std::string& themeFolder)
{
    if (shown.empty())
        return "no toolkit shows a file";
    std::string text;
    for (const ShownInstead& group : shown)
        text += (text.empty() ? "" : "; ") + ToolkitList(group.Toolkits) + ": " +
                EscapeBytes(ShortPath(group.File, themeFolder)) + " from " + group.FromLabel;
    return text;
}

std::string ContextText(const ContextCoverage& context, const std::string& themeFolder)
{
    std::string text = "  " + (context.Context.empty() ? std::string("(no Context)") : EscapeBytes(context.Context)) + "\n";
    std::string sizes = "    size ", counts = "    names";
    for (const CoverageColumn& column : context.Columns) {
        std::string count = std::to_string(column.NameCount);
        size_t width = std::max(column.Label.size(), count.size()) + 2;
        sizes += RightAligned(column.Label, width);
        counts += RightAligned(count, width);
    }
    text += sizes + "\n" + counts + "\n";
    for (const PartialName& partial : context.Partial) {
        text += "    " + EscapeBytes(partial.Name) + " missing at";
        for (size_t i = 0; i < partial.Missing.size(); ++i) {
            const MissingPlace& place = partial.Missing[i];
            text += std::string(i == 0 ? " " : ", ") + context.Columns[place.Column].Label + " (" +
                    ShownText(place.Shown, themeFolder) + ")";
        }
        text += "\n";
    }
    return text;
}

std::string JsonStrings(const std::vector<std::string>& texts)
{
    std::string json = "[";
    for (const std::string& text : texts)
        json += (json.size() > 1 ? "," : "") + JsonString(EscapeBytes(text));
    return json + "]";
}

std::string JsonOfShown(const std::vector<ShownInstead>& shown)
{
    std::string json = "[";
    for (const ShownInstead& group : shown) {
        std::vector<std::string> toolkits;
        for (Toolkit toolkit : group.Toolkits)
            toolkits.push_back(ToolkitName(toolkit));
        json += (json.size() > 1 ? "," : "") + std::string("{\"toolkits\":") + JsonStrings(toolkits) +
                ",\"file\":" + JsonString(EscapeBytes(group.File)) + ",\"from\":" + JsonString(group.FromLabel) + "}";
    }
    return json + "]";
}

std::string JsonOfContext(const ThemeCoverage& theme, const ContextCoverage& context,
                          const std::vector<std::string>& folderNames)
{
    std::string json = "{\"theme\":" + JsonString(EscapeBytes(theme.Folder)) +
                       ",\"context\":" + JsonString(EscapeBytes(context.Context)) + ",\"columns\":[";
    for (size_t c = 0; c < context.Columns.size(); ++c) {
        const CoverageColumn& column = context.Columns[c];
        std::vector<std::string> folders;
        for (size_t folder : column.Folders)
            folders.push_back(folderNames[folder]);
        json += (c ? "," : "") + std::string("{\"size\":") + JsonString(column.Label) +
                ",\"folders\":" + JsonStrings(folders) + ",\"names\":" + std::to_string(column.NameCount) + "}";
    }
    json += "],\"partial\":[";
    for (size_t p = 0; p < context.Partial.size(); ++p) {
        const PartialName& partial = context.Partial[p];
        json += (p ? "," : "") + std::string("{\"name\":") + JsonString(EscapeBytes(partial.Name)) + ",\"missing\":[";
        for (size_t m = 0; m < partial.Missing.size(); ++m)
            json += (m ? "," : "") + std::string("{\"size\":") +
                    JsonString(context.Columns[partial.Missing[m].Column].Label) +
                    ",\"shown\":" + JsonOfShown(partial.Missing[m].Shown) + "}";
        json += "]}";
    }
    return json + "]}";
}

// Each theme's text made on a worker of its own, then written in order.
bool WriteThemeTexts(const std::vector<ThemeCoverage>& themes, std::string (*textOf)(const ThemeCoverage&), FILE* out)
{
    std::vector<std::string> texts(themes.size());
    RunOnWorkers(themes.size(), 0, [&](size_t t) { texts[t] = textOf(themes[t]); });
    bool written = true;
    for (const std::string& text : texts)
        written = fwrite(text.data(), 1, text.size(), out) == text.size() && written;
    return written;
}

std::string TextOfTheme(const ThemeCoverage& theme)
{
    std::string text = EscapeBytes(theme.Folder) + "\n";
    for (const ContextCoverage& context : theme.Contexts)
        text += ContextText(context, theme.Folder);
    return text;
}

std::string JsonOfTheme(const ThemeCoverage& theme)
{
    std::string text;
    for (const ContextCoverage& context : theme.Contexts)
        text += JsonOfContext(theme, context, theme.FolderNames) + "\n";
    return text;
}

} // namespace

bool WriteCoverageText(const std::vector<ThemeCoverage>& themes, FILE* out)
{
    return WriteThemeTexts(themes, TextOfTheme, out);
}

bool WriteCoverageJson(const std::vector<ThemeCoverage>& themes, FILE* out)
{
    return WriteThemeTexts(themes, JsonOfTheme, out);
}

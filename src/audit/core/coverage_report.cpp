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

// The context's line and its rows of sizes and counts.
std::string ContextHeadText(const ContextCoverage& context)
{
    std::string text = "  " + (context.Context.empty() ? std::string("(no Context)") : EscapeBytes(context.Context)) + "\n";
    std::string sizes = "    size ", counts = "    names";
    for (const CoverageColumn& column : context.Columns) {
        std::string count = std::to_string(column.NameCount);
        size_t width = std::max(column.Label.size(), count.size()) + 2;
        sizes += RightAligned(column.Label, width);
        counts += RightAligned(count, width);
    }
    return text + sizes + "\n" + counts + "\n";
}

void AddPartialText(const ContextCoverage& context, const PartialName& partial, const std::string& themeFolder,
                    std::string& text)
{
    text += "    " + EscapeBytes(partial.Name) + " missing at";
    for (size_t i = 0; i < partial.Missing.size(); ++i) {
        const MissingPlace& place = partial.Missing[i];
        text += std::string(i == 0 ? " " : ", ") + context.Columns[place.Column].Label + " (" +
                ShownText(place.Shown, themeFolder) + ")";
    }
    text += "\n";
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

// A context's line up to its partial names.
std::string JsonContextHead(const ThemeCoverage& theme, const ContextCoverage& context)
{
    std::string json = "{\"theme\":" + JsonString(EscapeBytes(theme.Folder)) +
                       ",\"context\":" + JsonString(EscapeBytes(context.Context)) + ",\"columns\":[";
    for (size_t c = 0; c < context.Columns.size(); ++c) {
        const CoverageColumn& column = context.Columns[c];
        std::vector<std::string> folders;
        for (size_t folder : column.Folders)
            folders.push_back(theme.FolderNames[folder]);
        json += (c ? "," : "") + std::string("{\"size\":") + JsonString(column.Label) +
                ",\"folders\":" + JsonStrings(folders) + ",\"names\":" + std::to_string(column.NameCount) + "}";
    }
    return json + "],\"partial\":[";
}

// The context's partial name at p in its line.
void AddPartialJson(const ContextCoverage& context, size_t p, std::string& json)
{
    const PartialName& partial = context.Partial[p];
    json += (p ? "," : "") + std::string("{\"name\":") + JsonString(EscapeBytes(partial.Name)) + ",\"missing\":[";
    for (size_t m = 0; m < partial.Missing.size(); ++m)
        json += (m ? "," : "") + std::string("{\"size\":") +
                JsonString(context.Columns[partial.Missing[m].Column].Label) +
                ",\"shown\":" + JsonOfShown(partial.Missing[m].Shown) + "}";
    json += "]}";
}

// A piece of the output: a theme's first line (Context SIZE_MAX), a context's head (an empty
// run of partial names, First 0), or a run of a context's partial names.
struct Piece {
    size_t Theme, Context, First, End;
};

// Partial names are written this many to a piece, so that a theme with many is written on
// all cores.
constexpr size_t PartialsPerPiece = 512;

// The pieces of the output in its order; a context's last piece ends its JSON line.
std::vector<Piece> PiecesOf(const std::vector<ThemeCoverage>& themes)
{
    std::vector<Piece> pieces;
    for (size_t t = 0; t < themes.size(); ++t) {
        pieces.push_back(Piece{t, SIZE_MAX, 0, 0});
        for (size_t c = 0; c < themes[t].Contexts.size(); ++c) {
            pieces.push_back(Piece{t, c, 0, 0});
            size_t count = themes[t].Contexts[c].Partial.size();
            for (size_t first = 0; first < count; first += PartialsPerPiece)
                pieces.push_back(Piece{t, c, first, std::min(count, first + PartialsPerPiece)});
        }
    }
    return pieces;
}

std::string TextOfPiece(const std::vector<ThemeCoverage>& themes, const Piece& piece)
{
    const ThemeCoverage& theme = themes[piece.Theme];
    if (piece.Context == SIZE_MAX)
        return EscapeBytes(theme.Folder) + "\n";
    const ContextCoverage& context = theme.Contexts[piece.Context];
    if (piece.First == piece.End)
        return ContextHeadText(context);
    std::string text;
    for (size_t p = piece.First; p < piece.End; ++p)
        AddPartialText(context, context.Partial[p], theme.Folder, text);
    return text;
}

std::string JsonOfPiece(const std::vector<ThemeCoverage>& themes, const Piece& piece)
{
    const ThemeCoverage& theme = themes[piece.Theme];
    if (piece.Context == SIZE_MAX)
        return std::string();
    const ContextCoverage& context = theme.Contexts[piece.Context];
    std::string json = piece.First == piece.End ? JsonContextHead(theme, context) : std::string();
    for (size_t p = piece.First; p < piece.End; ++p)
        AddPartialJson(context, p, json);
    if (piece.End == context.Partial.size())
        json += "]}\n";
    return json;
}

// The pieces made on all cores, then written in order.
bool WritePieces(const std::vector<ThemeCoverage>& themes,
                 std::string (*textOf)(const std::vector<ThemeCoverage>&, const Piece&), FILE* out)
{
    std::vector<Piece> pieces = PiecesOf(themes);
    std::vector<std::string> texts(pieces.size());
    RunOnWorkers(pieces.size(), 0, [&](size_t i) { texts[i] = textOf(themes, pieces[i]); });
    bool written = true;
    for (const std::string& text : texts)
        written = fwrite(text.data(), 1, text.size(), out) == text.size() && written;
    return written;
}

} // namespace

bool WriteCoverageText(const std::vector<ThemeCoverage>& themes, FILE* out)
{
    return WritePieces(themes, TextOfPiece, out);
}

bool WriteCoverageJson(const std::vector<ThemeCoverage>& themes, FILE* out)
{
    return WritePieces(themes, JsonOfPiece, out);
}

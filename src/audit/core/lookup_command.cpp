// What each toolkit shows for one icon name from the command line: glimmerbox --lookup NAME FOLDER.
#include "audit/core/lookup_command.h"

#include "audit/core/icon_lookup.h"
#include "audit/core/path_escape.h"
#include "audit/core/report_formats.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

const long long LookupSizes[10] = {16, 22, 24, 32, 48, 64, 96, 128, 256, 512};
const long long LookupScales[2] = {1, 2};

namespace {

const char Program[] = "glimmerbox";

// A whole number from 1 to limit, digits only; 0 when it is none.
long long NumberOf(const std::string& text, long long limit)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    long long number = std::stoll(text);
    return number >= 1 && number <= limit ? number : 0;
}

// The numbers of texts, each once in the order given; false at one that is none.
bool ReadNumbers(const std::vector<std::string>& texts, long long limit, const char* option,
                 std::vector<long long>& numbers, FILE* err)
{
    for (const std::string& text : texts) {
        long long number = NumberOf(text, limit);
        if (number == 0) {
            fprintf(err, "%s: --%s=%s is not a whole number from 1 to %lld\n", Program, option,
                    EscapeBytes(text).c_str(), limit);
            return false;
        }
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    }
    return true;
}

// FOLDER as the theme's name and the folder it lies in: "a/b/Theme/" is Theme in "a/b/".
void SplitThemeFolder(const std::string& folder, std::string& parent, std::string& name)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    parent = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Cell {
    Toolkit Of;
    long long Size, Scale;
    ReturnedIcon Returned;
};

// A file of the theme's own folder below it, one of another theme below the search folder
// that holds it, a loose one whole.
std::string ShownPath(const std::string& path, const std::string& themeFolder, const IconSearch& search)
{
    if (path.compare(0, themeFolder.size(), themeFolder) == 0)
        return path.substr(themeFolder.size());
    for (const std::string& folder : search.SearchPath)
        if (path.compare(0, folder.size(), folder) == 0 && path.find('/', folder.size()) != std::string::npos)
            return path.substr(folder.size());
    return path;
}

std::string CellText(const ReturnedIcon& returned, const std::string& themeFolder, const IconSearch& search)
{
    if (!returned.Answered)
        return "n/a";
    if (returned.Path.empty())
        return "-";
    std::string text = EscapeBytes(ShownPath(returned.Path, themeFolder, search));
    if (returned.ScaledFrom != 0)
        text += " (scaled from " + std::to_string(returned.ScaledFrom) + ")";
    return text;
}

bool WriteTable(const std::vector<Cell>& cells, const LookupOptions& options, const std::string& themeFolder,
                const IconSearch& search, FILE* out)
{
    std::vector<std::vector<std::string>> rows{{"size", "scale"}};
    for (int t = 0; t < ToolkitCount; ++t)
        rows[0].push_back(ToolkitName(static_cast<Toolkit>(t)));
    for (size_t i = 0; i < cells.size(); i += ToolkitCount) {
        rows.push_back({std::to_string(cells[i].Size), std::to_string(cells[i].Scale)});
        for (int t = 0; t < ToolkitCount; ++t)
            rows.back().push_back(CellText(cells[i + t].Returned, themeFolder, search));
    }
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    fprintf(out, "%s from %s: the file each toolkit returns (-: none; n/a: GTK 2 asks for no scale)\n",
            EscapeBytes(options.Name).c_str(), EscapeBytes(themeFolder).c_str());
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c)
            line += c + 1 == row.size() ? row[c] : row[c] + std::string(widths[c] - row[c].size() + 2, ' ');
        fprintf(out, "%s\n", line.c_str());
    }
    return true;
}

void WriteJson(const std::vector<Cell>& cells, FILE* out)
{
    for (const Cell& cell : cells) {
        const ReturnedIcon& returned = cell.Returned;
        std::string file = returned.Path.empty() ? "null" : JsonString(EscapeBytes(returned.Path));
        std::string from = returned.ScaledFrom == 0 ? "null" : std::to_string(returned.ScaledFrom);
        fprintf(out, "{\"size\": %lld, \"scale\": %lld, \"toolkit\": %s, \"file\": %s, \"scaled_from\": %s}\n",
                cell.Size, cell.Scale, JsonString(ToolkitName(cell.Of)).c_str(), file.c_str(), from.c_str());
    }
}

} // namespace

bool AsksForIconLookup(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0)
            return false;
        if (strcmp(argv[i], "--lookup") == 0 || strncmp(argv[i], "--lookup=", 9) == 0)
            return true;
    }
    return false;
}

int RunIconLookup(const LookupOptions& options, FILE* out, FILE* err)
{
    if (options.Folders.size() != 1) {
        fprintf(err, "%s: --lookup takes one NAME and one FOLDER, the theme's folder\n", Program);
        return 2;
    }
    if (options.Name.empty() || options.Name.find('/') != std::string::npos) {
        fprintf(err, "%s: --lookup=%s is not an icon name\n", Program, EscapeBytes(options.Name).c_str());
        return 2;
    }
    if (options.Format != "text" && options.Format != "json") {
        fprintf(err, "%s: --lookup writes --format=text or json, not %s\n", Program,
                EscapeBytes(options.Format).c_str());
        return 2;
    }
    std::vector<long long> sizes, scales;
    if (!ReadNumbers(options.Sizes, LookupSizeLimit, "size", sizes, err) ||
        !ReadNumbers(options.Scales, LookupScaleLimit, "scale", scales, err))
        return 2;
    if (sizes.empty())
        sizes.assign(std::begin(LookupSizes), std::end(LookupSizes));
    if (scales.empty())
        scales.assign(std::begin(LookupScales), std::end(LookupScales));
    const std::string& folder = options.Folders[0];
    struct stat st;
    int folderError = stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (folderError != 0) {
        fprintf(err, "%s: cannot read folder %s: %s\n", Program, EscapeBytes(folder).c_str(), strerror(folderError));
        return 2;
    }
    std::string parent, themeName;
    SplitThemeFolder(folder, parent, themeName);
    // FOLDER's own parent comes first, so that its theme is the one read; where the search
    // path names that folder again, under any spelling, it is not searched twice
    std::vector<std::string> searchPath{parent};
    struct stat parentStatus;
    bool parentKnown = stat(parent.c_str(), &parentStatus) == 0;
    for (const std::string& dir : options.SearchPath.empty() ? DefaultSearchPath() : options.SearchPath) {
        struct stat dirStatus;
        if (!(parentKnown && stat(dir.c_str(), &dirStatus) == 0 && dirStatus.st_dev == parentStatus.st_dev &&
              dirStatus.st_ino == parentStatus.st_ino))
            searchPath.push_back(dir);
    }
    IconSearch search = NewIconSearch(searchPath);
    std::vector<Cell> cells;
    bool found = false;
    for (long long scale : scales)
        for (long long size : sizes)
            for (int t = 0; t < ToolkitCount; ++t) {
                Toolkit toolkit = static_cast<Toolkit>(t);
                cells.push_back(Cell{toolkit, size, scale,
                                     ReturnedIconFile(search, toolkit, themeName, options.Name, size, scale)});
                found = found || !cells.back().Returned.Path.empty();
            }
    std::string themeFolder = parent + themeName + "/";
    auto gtk = search.ThemeByName.find({false, themeName}), qt = search.ThemeByName.find({true, themeName});
    bool gtkFound = gtk != search.ThemeByName.end() && search.Themes[gtk->second].Found;
    bool qtFound = qt != search.ThemeByName.end() && search.Themes[qt->second].Found;
    if (!qtFound)
        fprintf(err, "%s: %sindex.theme is missing: the toolkits look in hicolor alone\n", Program,
                EscapeBytes(themeFolder).c_str());
    else if (!gtkFound)
        fprintf(err, "%s: GTK drops %sindex.theme (a line GLib rejects, or no Directories): GTK 2, GTK 3 and GTK 4 "
                     "look in hicolor alone\n",
                Program, EscapeBytes(themeFolder).c_str());
    if (options.Format == "json")
        WriteJson(cells, out);
    else if (found)
        WriteTable(cells, options, themeFolder, search, out);
    else
        fprintf(out, "%s: no toolkit finds this icon in %s, its parents or hicolor\n", EscapeBytes(options.Name).c_str(),
                EscapeBytes(themeFolder).c_str());
    if (fflush(out) != 0 || ferror(out)) {
        fprintf(err, "%s: cannot write the lookup: %s\n", Program, strerror(errno));
        return 2;
    }
    return found ? 0 : 1;
}

// The theme audit run as the command runs it, and its output read back as a script would.
#include "check_run.h"

#include "audit/core/theme_check.h"
#include "list/core/decode_pool.h"

#include <cstdio>

namespace {

// Runs the audit inside the test process, with temporary files for its two streams, and turns what
// comes back into plain values to compare. Check passes the files to RunThemeCheck, then ReadBack
// empties and closes each. Unescaped and Utf8Of undo the escapes in printed text, and
// PicturesOfFill decodes entries as a list of pictures.
std::string ReadBack(FILE* file)
{
    std::string text;
    // A stream just written to must be repositioned before it can be read.
    rewind(file);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    // Closing also deletes the file, as it came from tmpfile.
    fclose(file);
    return text;
}

} // namespace

CheckRun Check(const std::vector<std::string>& folders)
{
    return Check(folders, CheckOptions());
}

// The themes built by the tests hold a handful of icons, not the standard names: those they
// lack are left out (counted among the ignored), and missing_names_test looks at them.
CheckRun Check(const std::vector<std::string>& folders, const CheckOptions& given)
{
    CheckOptions options = given;
    options.Ignore.push_back("missing-name");
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    CheckRun run;
    run.Status = RunThemeCheck(folders, options, out, err);
    run.Out = ReadBack(out);
    run.Err = ReadBack(err);
    // with nothing else ignored, the summary reads as that of a theme without the names
    size_t ignored = run.Err.rfind(" ignored\n");
    size_t from = ignored == std::string::npos ? ignored : run.Err.rfind("; ", ignored);
    if (given.Ignore.empty() && from != std::string::npos && run.Err.find('\n', from) == ignored + 8)
        run.Err.erase(from, ignored + 8 - from);
    return run;
}

std::string Unescaped(const std::string& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        char code = text[++i];
        if (code == 'x') {
            // The index stops on the second digit and the loop steps past it.
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (code == 'u') {
            bytes += Utf8Of(static_cast<uint32_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16)));
            i += 4;
        } else {
            bytes += code == 't' ? '\t' : code == 'n' ? '\n' : code == 'r' ? '\r' : code;
        }
    }
    return bytes;
}

std::string Utf8Of(uint32_t point)
{
    std::string bytes;
    if (point < 0x80)
        return std::string(1, static_cast<char>(point));
    // For example 0xE9 becomes 0xC3 0xA9. Four hex digits never need more than three bytes.
    if (point < 0x800) {
        bytes += static_cast<char>(0xC0 | point >> 6);
    } else {
        bytes += static_cast<char>(0xE0 | point >> 12);
        bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    }
    bytes += static_cast<char>(0x80 | (point & 0x3F));
    return bytes;
}

std::vector<ListedPicture> PicturesOfFill(const IconEntries& entries)
{
    std::vector<DecodedEntry> decoded;
    DecodeAllEntries(entries, true, 3, decoded);
    std::vector<ListedPicture> pictures;
    for (const DecodedEntry& result : decoded)
        pictures.push_back(ListedPictureOf(result));
    // The pictures are taken before the decoded entries are released.
    ReleaseDecodedEntries(decoded);
    return pictures;
}

// Which icon file names lookup and the icon cache generator cannot take.
#include "audit/core/icon_name_rule.h"

#include "scan/core/paths.h"
#include "scan/core/stand_ins.h"

#include <vector>

namespace {

// Beyond these the list of characters says enough.
constexpr size_t ShownCharacters = 8;

// What gtk-update-icon-cache writes into a cache: printable ASCII without the space. Any
// other byte in one name makes the cache it writes fail its own check, and it writes none.
bool IsNameByte(unsigned char byte)
{
    return byte > ' ' && byte < 0x7f;
}

// The character at name[at]: a whole UTF-8 sequence when one starts there, else one byte.
size_t CharacterLength(const std::string& name, size_t at)
{
    unsigned char lead = static_cast<unsigned char>(name[at]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (at + length > name.size())
        return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(name[at + i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// What the cache tool refuses in the name: "a space", "a byte outside printable ASCII
// ("é")", or both, each character shown once.
std::string OutsideCharacters(const std::string& name)
{
    bool space = false;
    std::vector<std::string> shown;
    for (size_t at = 0; at < name.size();) {
        if (IsNameByte(static_cast<unsigned char>(name[at]))) {
            ++at;
            continue;
        }
        if (name[at] == ' ') {
            space = true;
            ++at;
            continue;
        }
        size_t length = CharacterLength(name, at);
        std::string character = "\"" + name.substr(at, length) + "\"";
        bool known = false;
        for (const std::string& before : shown)
            known = known || before == character;
        if (!known && shown.size() < ShownCharacters)
            shown.push_back(character);
        at += length;
    }
    if (!space && shown.empty())
        return std::string();
    std::string text = space ? "a space" : "";
    if (!shown.empty()) {
        text += std::string(space ? " and " : "") + (shown.size() == 1 ? "a byte" : "bytes") +
                " outside printable ASCII (";
        for (size_t i = 0; i < shown.size(); ++i)
            text += (i == 0 ? "" : i + 1 == shown.size() ? " and " : ", ") + shown[i];
        text += ")";
    }
    bool one = shown.size() + (space ? 1 : 0) == 1;
    return text + ": gtk-update-icon-cache refuses " + (one ? "it" : "them") +
           " and writes no cache for the whole theme";
}

void AddReason(std::string& reasons, const std::string& reason)
{
    if (!reason.empty())
        reasons += (reasons.empty() ? "" : "; ") + reason;
}

} // namespace

std::string BadNameReason(const std::string& name)
{
    std::string reasons;
    AddReason(reasons, OutsideCharacters(name));
    std::string extension = ExtensionOf(name);
    if (extension != LowerCase(extension))
        AddReason(reasons, "upper-case extension ." + extension + ", which lookup never asks for");
    // the reason quotes the name's own characters, which may be a line feed
    return OneLineText(reasons);
}

std::string_view IconNameIn(const std::string& fileName)
{
    for (const char* suffix : {".png", ".svg", ".xpm"})
        if (fileName.size() > 4 && fileName.compare(fileName.size() - 4, 4, suffix) == 0)
            return std::string_view(fileName).substr(0, fileName.size() - 4);
    return std::string_view();
}

std::string IconNameOf(const std::string& fileName)
{
    return std::string(IconNameIn(fileName));
}

// Fuzz target for the name rules: the extension rule, the sort order, the search match,
// the lexical resolution of link targets, the visible stand-ins of shown names and the
// one-line form of the texts findings carry.
#include "fuzz_require.h"
#include "scan/core/stand_ins.h"
#include "scan/core/link_target.h"
#include "list/core/match_rule.h"
#include "list/core/sort_order.h"
#include "scan/core/paths.h"

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The input is up to three texts separated by zero bytes; a file name never holds one.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != 0)
            parts.back() += static_cast<char>(data[i]);
        else if (parts.size() < 3)
            parts.emplace_back();
    }
    parts.resize(3);
    return parts;
}

void CheckExtension(const std::string& name)
{
    std::string ext = ExtensionOf(name);
    Require(ext.find_first_of("./ \"") == std::string::npos);
    if (name.size() < 2)
        Require(ext.empty());
    if (!ext.empty()) {
        std::string dotted = "." + ext;
        bool atEnd = name.size() > dotted.size() &&
                     name.compare(name.size() - dotted.size(), dotted.size(), dotted) == 0;
        Require(atEnd || name.find(dotted + "\"") != std::string::npos);
    }
}

bool Equivalent(const std::string& a, const std::string& b)
{
    return !FileNameLess(a, b) && !FileNameLess(b, a);
}

void CheckStrictWeakOrder(const std::string& a, const std::string& b, const std::string& c)
{
    Require(!FileNameLess(a, a));
    if (FileNameLess(a, b))
        Require(!FileNameLess(b, a));
    if (FileNameLess(a, b) && FileNameLess(b, c))
        Require(FileNameLess(a, c));
    if (Equivalent(a, b) && Equivalent(b, c))
        Require(Equivalent(a, c));
}

std::string UpperCase(const std::string& text)
{
    std::string upper(text);
    for (char& ch : upper)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    return upper;
}

void CheckSearch(const std::string& name, const std::string& search)
{
    Require(MatchesSearch(name, ""));
    Require(MatchesSearch(name, name));
    Require(MatchesSearch(name, UpperCase(name)));
    Require(MatchesSearch(UpperCase(name), name));
    // every piece of the name is found in it, whatever the case of its letters
    for (size_t start = 0; start < name.size(); start += 1 + name.size() / 8)
        for (size_t length = 1; start + length <= name.size(); length += 1 + name.size() / 8)
            Require(MatchesSearch(name, UpperCase(name.substr(start, length))));
    if (MatchesSearch(name, search))
        Require(search.size() <= name.size());
    if (MatchesSearch(name, search) && !search.empty())
        Require(MatchesSearch(name, search.substr(1)) && MatchesSearch(name, search.substr(0, search.size() - 1)));
}

void CheckResolved(const std::string& folder, const std::string& target)
{
    std::string path = ResolveLinkTarget(folder, target);
    Require(!path.empty() && path[0] == '/');
    Require(path.find("//") == std::string::npos);
    Require((path + "/").find("/../") == std::string::npos);
    Require((path + "/").find("/./") == std::string::npos);
    Require(path == "/" || path.back() != '/');
    // a resolved path is its own resolution, from any folder
    Require(ResolveLinkTarget("/", path) == path);
    Require(ResolveLinkTarget(folder + "/x", path) == path);
}

// No control byte is left, and a shown text has nothing more to replace.
void CheckStandIns(const std::string& text)
{
    std::string shown = WithStandIns(text);
    for (char ch : shown)
        Require(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F);
    Require(WithStandIns(shown) == shown);
    std::string line = OneLineText(text);
    Require(IsOneLine(line) && OneLineText(line) == line);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // the program folds case under the user's locale; so does this target
    setlocale(LC_ALL, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts = SplitInput(data, size);
    const std::string& a = parts[0];
    const std::string& b = parts[1];
    const std::string& c = parts[2];
    for (const std::string& part : parts) {
        CheckExtension(part);
        CheckStandIns(part);
    }
    CheckStrictWeakOrder(a, b, c);
    CheckStrictWeakOrder(c, b, a);
    CheckStrictWeakOrder(b, a, c);
    CheckSearch(a, b);
    CheckSearch(b, c);
    CheckResolved(a, b);
    CheckResolved(b, c);
    return 0;
}

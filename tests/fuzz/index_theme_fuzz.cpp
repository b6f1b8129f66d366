// Fuzz target for index.theme as the audit reads it, and for the icon name rule: any text
// is taken or rejected as GLib's key-file parser takes or rejects it, with the same values,
// and gives rules that hold together; any name gets a reason that matches its bytes.
#include "../index_theme_glib.h"
#include "fuzz_require.h"
#include "audit/core/icon_name_rule.h"
#include "audit/core/index_rules.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {


void CheckRules(const std::string& text)
{
    std::string difference = IndexDifferenceFromGLib(text);
    if (!difference.empty()) {
        fprintf(stderr, "index.theme read otherwise than GLib reads it: %s\n", difference.c_str());
        abort();
    }
    ThemeRules rules = ReadThemeRules(ReadThemeIndex(text));
    for (const ListedFolder& folder : rules.Folders) {
        Require(!folder.Name.empty());
        Require(folder.Scale > 0 && folder.Threshold > 0);
        SideRange sides = SidesOf(folder);
        Require(folder.Usable == (sides.High > 0));
        if (folder.Usable)
            Require(folder.Size > 0 && sides.Low > 0 && sides.Nominal == folder.Size * folder.Scale);
    }
    Require(!rules.Rejected || (rules.Folders.empty() && !rules.HasDirectories && !rules.Errors.empty()));
    for (const std::string& error : rules.Errors)
        RequireOneLine(error);
    for (const std::string& parent : rules.Inherits)
        Require(!parent.empty());
}

// What gtk-update-icon-cache takes in a name: printable ASCII but the space.
bool OnlyNameBytes(const std::string& name)
{
    for (unsigned char byte : name)
        if (byte <= ' ' || byte >= 0x7f)
            return false;
    return true;
}

void CheckName(const std::string& name)
{
    std::string reason = BadNameReason(name);
    if (!OnlyNameBytes(name))
        RequireOneLine(reason);
    Require(reason.empty() || IsOneLine(reason));
    std::string icon = IconNameOf(name);
    Require(icon.empty() || icon.size() + 4 == name.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    CheckRules(text);
    CheckName(text.substr(0, 255));
    return 0;
}

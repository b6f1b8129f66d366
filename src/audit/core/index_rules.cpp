// What an index.theme asks of its folders, and what is wrong in it, as lookup reads it.
#include "audit/core/index_rules.h"

#include "scan/core/stand_ins.h"

#include <glib.h>
#include <set>

namespace {

// Nine digits at most, as in folder names, so products never overflow.
constexpr size_t MaxDigits = 9;

// A positive decimal number as GLib's integer reading takes one: blanks first, then
// digits, then the end or a blank (what follows a blank it passes over, so "16 px" is 16);
// 0 when it is not one.
long long PositiveNumber(const std::string& text)
{
    size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0;
    if (text[at] == '+')
        ++at;
    size_t start = at;
    long long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < MaxDigits) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    bool ends = at == text.size() || std::string(" \t\n\f\r").find(text[at]) != std::string::npos;
    return at > start && ends ? value : 0;
}

// Why GLib gives GTK no list for a value.
std::string ListFault(const std::string& key, const std::string& value)
{
    bool utf8 = g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr);
    return key + "=" + value +
           (utf8 ? " holds an escape other than \\s \\t \\n \\r \\\\ and \\," : " is not UTF-8") +
           ", so GLib gives GTK no " + key;
}

std::string GroupName(const std::string& name)
{
    return "[" + name + "]";
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A number key: its value, or fallback when it is missing or wrong (wrong is an error).
long long NumberKey(const IndexGroup& group, const std::string& folder, const char* key, long long fallback,
                    std::vector<std::string>& errors)
{
    auto found = group.find(key);
    if (found == group.end())
        return fallback;
    long long value = PositiveNumber(found->second);
    if (value > 0)
        return value;
    errors.push_back(GroupName(folder) + " " + key + "=" + found->second + " is not a positive integer");
    return fallback;
}

FolderType TypeKey(const IndexGroup& group, const std::string& folder, std::vector<std::string>& errors)
{
    auto found = group.find("Type");
    if (found == group.end())
        return FolderType::Threshold;
    const std::string& type = found->second;
    if (type == "Fixed")
        return FolderType::Fixed;
    if (type == "Scalable")
        return FolderType::Scalable;
    if (type != "Threshold")
        errors.push_back(GroupName(folder) + " Type=" + type +
                         " is not Fixed, Scalable or Threshold, so lookup takes it as Threshold");
    return FolderType::Threshold;
}

void CheckNamedSide(const ListedFolder& folder, std::vector<std::string>& errors)
{
    long long named = ExpectedPictureSide(folder.Name);
    if (named == 0 || named == folder.Size * folder.Scale)
        return;
    errors.push_back(GroupName(folder.Name) + " Size=" + std::to_string(folder.Size) + " and Scale=" +
                     std::to_string(folder.Scale) + " make " + std::to_string(folder.Size * folder.Scale) +
                     ", but the folder's name says " + std::to_string(named));
}

ListedFolder ReadListedFolder(const ThemeIndex& index, const std::string& name, std::vector<std::string>& errors)
{
    ListedFolder folder;
    folder.Name = name;
    auto group = index.Groups.find(name);
    if (group == index.Groups.end()) {
        errors.push_back(Quoted(name) + " is listed but has no " + GroupName(name) + " group");
        return folder;
    }
    const IndexGroup& keys = group->second;
    if (keys.find("Size") == keys.end()) {
        errors.push_back(GroupName(name) + " has no Size");
        return folder;
    }
    folder.Size = NumberKey(keys, name, "Size", 0, errors);
    folder.Scale = NumberKey(keys, name, "Scale", 1, errors);
    folder.Type = TypeKey(keys, name, errors);
    folder.MinSize = NumberKey(keys, name, "MinSize", folder.Size, errors);
    folder.MaxSize = NumberKey(keys, name, "MaxSize", folder.Size, errors);
    folder.Threshold = NumberKey(keys, name, "Threshold", 2, errors);
    if (folder.Size == 0)
        return folder;
    folder.Usable = true;
    if (folder.Size < folder.MinSize || folder.Size > folder.MaxSize)
        errors.push_back(GroupName(name) + " Size=" + std::to_string(folder.Size) + " is outside MinSize=" +
                         std::to_string(folder.MinSize) + " to MaxSize=" + std::to_string(folder.MaxSize));
    CheckNamedSide(folder, errors);
    return folder;
}

std::vector<std::string> ListedNames(const ThemeIndex& index, ThemeRules& rules)
{
    std::vector<std::string> names;
    for (const char* key : {"Directories", "ScaledDirectories"}) {
        const std::string* value = FindIndexKey(index, "Icon Theme", key);
        if (!value)
            continue;
        std::vector<std::string> listed;
        if (!ReadIndexList(*value, listed)) {
            rules.Errors.push_back(ListFault(key, *value));
            continue;
        }
        rules.HasDirectories = rules.HasDirectories || key[0] == 'D';
        for (std::string& name : listed)
            names.push_back(std::move(name));
    }
    return names;
}

ThemeRules ReadRules(const ThemeIndex& index)
{
    ThemeRules rules;
    if (!index.LineErrors.empty()) {
        rules.Rejected = true;
        for (const std::string& error : index.LineErrors)
            rules.Errors.push_back(
                error + "; GLib's key-file parser rejects the file, so GTK 2, GTK 3 and GTK 4 drop "
                        "the whole theme, while Qt 5 and Qt 6 pass over the line");
        return rules;
    }
    if (index.Groups.find("Icon Theme") == index.Groups.end()) {
        rules.Errors.push_back("no [Icon Theme] group");
        return rules;
    }
    std::vector<std::string> names = ListedNames(index, rules);
    if (!rules.HasDirectories)
        rules.Errors.push_back("[Icon Theme] has no Directories, so GTK 2, GTK 3 and GTK 4 drop the theme, "
                               "parents and all, while Qt 5 and Qt 6 follow its parents");
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (!seen.insert(name).second) {
            rules.Errors.push_back(Quoted(name) + " is listed twice");
            continue;
        }
        rules.Folders.push_back(ReadListedFolder(index, name, rules.Errors));
    }
    const std::string* inherits = FindIndexKey(index, "Icon Theme", "Inherits");
    if (inherits && !ReadIndexList(*inherits, rules.Inherits))
        rules.Errors.push_back(ListFault("Inherits", *inherits) +
                               " and GTK 2, GTK 3 and GTK 4 follow no parent");
    return rules;
}

} // namespace

ThemeRules ReadThemeRules(const ThemeIndex& index)
{
    ThemeRules rules = ReadRules(index);
    // the errors quote the file's own values, which may hold any character
    for (std::string& error : rules.Errors)
        error = OneLineText(error);
    return rules;
}

SideRange SidesOf(const ListedFolder& folder)
{
    if (!folder.Usable)
        return SideRange{};
    long long low = folder.Size, high = folder.Size;
    if (folder.Type == FolderType::Threshold) {
        low = folder.Size > folder.Threshold ? folder.Size - folder.Threshold : 1;
        high = folder.Size + folder.Threshold;
    } else if (folder.Type == FolderType::Scalable) {
        low = folder.MinSize;
        high = folder.MaxSize;
    }
    return SideRange{low * folder.Scale, high * folder.Scale, folder.Size * folder.Scale};
}

// One theme's icon names and the listed folders that hold each, as lookup finds them.
#include "audit/core/theme_names.h"

#include "audit/core/icon_name_rule.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>

namespace {

const char SymbolicSuffix[] = ".symbolic.png";

bool HasSuffix(const std::string& text, const char* suffix, size_t length)
{
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// a symbolic picture first, so that its name is known to stand apart
int FormatRank(IconFormat format)
{
    return format == IconFormat::Symbolic ? -1 : static_cast<int>(format);
}

} // namespace

bool ReadThemeNamesIndex(const std::string& folder, ThemeNames& names)
{
    names.Folder = folder;
    std::string text;
    if (!ReadIndexFile(folder + "index.theme", text)) {
        names.ReadError = errno ? errno : EIO;
        return false;
    }
    ThemeIndex index = ReadThemeIndex(std::move(text));
    names.Rules = ReadThemeRules(index);
    names.Order = LookupOrderOf(index, names.Rules.Folders);
    for (const ListedFolder& listed : names.Rules.Folders) {
        const std::string* context = FindIndexKey(index, listed.Name, "Context");
        names.Contexts.push_back(context ? *context : std::string());
    }
    const std::string* hidden = FindIndexKey(index, "Icon Theme", "Hidden");
    names.Hidden = hidden && *hidden == "true";
    return true;
}

bool NameOfFile(size_t folder, const std::string& fileName, std::string_view& name, NameHolder& holder)
{
    const size_t symbolicLength = sizeof SymbolicSuffix - 1;
    if (HasSuffix(fileName, SymbolicSuffix, symbolicLength)) {
        name = std::string_view(fileName).substr(0, fileName.size() - symbolicLength);
        holder = NameHolder{folder, IconFormat::Symbolic, fileName};
        return true;
    }
    name = IconNameIn(fileName);
    if (name.empty())
        return false;
    char last = fileName.back();
    IconFormat format = last == 'g' && fileName[fileName.size() - 3] == 'p' ? IconFormat::Png
                        : last == 'g'                                       ? IconFormat::Svg
                                                                            : IconFormat::Xpm;
    holder = NameHolder{folder, format, fileName};
    return true;
}

void OfferNameFile(ThemeNames& names, size_t folder, const std::string& fileName)
{
    std::string_view name;
    NameHolder holder{};
    if (!NameOfFile(folder, fileName, name, holder) || (names.Wanted && !names.Wanted->count(std::string(name))))
        return;
    names.Holders[name].push_back(holder);
}

void ListThemeNames(ThemeNames& names, const std::vector<bool>& skip)
{
    for (size_t i = 0; i < names.Rules.Folders.size(); ++i) {
        if (!names.Rules.Folders[i].Usable || (i < skip.size() && skip[i]))
            continue;
        DIR* folder = opendir((names.Folder + names.Rules.Folders[i].Name).c_str());
        while (dirent* entry = folder ? readdir(folder) : nullptr)
            if (entry->d_name[0] != '.' && !IconNameOf(entry->d_name).empty()) {
                names.OwnFileNames.emplace_back(entry->d_name);
                OfferNameFile(names, i, names.OwnFileNames.back());
            }
        if (folder)
            closedir(folder);
    }
}

void SortHolders(std::vector<NameHolder>& held)
{
    std::sort(held.begin(), held.end(), [](const NameHolder& a, const NameHolder& b) {
        return a.Folder != b.Folder ? a.Folder < b.Folder : FormatRank(a.Format) < FormatRank(b.Format);
    });
    held.erase(std::unique(held.begin(), held.end(),
                           [](const NameHolder& a, const NameHolder& b) { return a.Folder == b.Folder; }),
               held.end());
}

void SortNameHolders(ThemeNames& names)
{
    for (auto& entry : names.Holders)
        SortHolders(entry.second);
}

std::string SizeLabel(const ListedFolder& folder)
{
    std::string label = folder.Type == FolderType::Scalable ? "scalable" : std::to_string(folder.Size);
    return folder.Scale == 1 ? label : label + "@" + std::to_string(folder.Scale);
}

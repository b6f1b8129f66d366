// The icon files of each size folder by name, and which of them stands for an icon there.
#include "scan/core/size_index.h"

#include "scan/core/work_pool.h"

#include <algorithm>

namespace {

void IndexSizeFolder(const std::string& baseFolder, const std::string& name, bool links, SizeFolderNames& size)
{
    size.Name = name;
    size.Folder = baseFolder + name + "/";
    WalkOptions options;
    // The other options keep their defaults: PNG files, subfolders included, and folders that fail
    // to open go unreported.
    options.Links = links;
    IconEntries entries;
    ScanIconFiles(size.Folder, options, entries);
    // The walk starts at size.Folder, so each FolderPath begins with it and only the rest is kept,
    // such as "apps/".
    for (IconEntry& entry : entries)
        size.Places[entry.FileName].push_back(SubfolderBelow(entry.FolderPath, size.Folder));
    // ChooseSizeFile needs this order for its binary search, and it makes the first place
    // independent of listing order.
    for (auto& place : size.Places)
        std::sort(place.second.begin(), place.second.end());
}

} // namespace

void BuildSizeIndex(const std::string& baseFolder, const std::vector<std::string>& sizeFolders, bool links,
                    unsigned threadCount, SizeIndex& index)
{
    index = SizeIndex();
    index.BaseFolder = baseFolder;
    index.Links = links;
    index.SizeCount = sizeFolders.size();
    // Sized before the workers start, so each fills its own element and the vector never
    // reallocates under them. For 70 folders, SizeCount is 70 and Sizes holds 64.
    index.Sizes.resize(std::min(sizeFolders.size(), MaxSizeColumns));
    RunOnWorkers(index.Sizes.size(), threadCount,
                 [&](size_t i) { IndexSizeFolder(baseFolder, sizeFolders[i], links, index.Sizes[i]); });
    // Set only after RunOnWorkers has returned, when every size folder is indexed.
    index.Built = true;
}

bool SizeIndexAnswers(const SizeIndex& index, const std::string& baseFolder, bool links)
{
    return index.Built && index.BaseFolder == baseFolder && index.Links == links;
}

SizeChoice ChooseSizeFile(const SizeFolderNames& size, const std::string& subfolder, const std::string& name)
{
    SizeChoice choice;
    auto found = size.Places.find(name);
    if (found == size.Places.end() || found->second.empty())
        return choice;
    const std::vector<std::string>& places = found->second;
    bool same = std::binary_search(places.begin(), places.end(), subfolder);
    choice.Place = same ? SizePlace::SamePlace : SizePlace::Elsewhere;
    // With places "actions/" and "apps/", subfolder "apps/" is the same place, while "mimetypes/"
    // falls back to "actions/".
    choice.Entry.FolderPath = size.Folder + (same ? subfolder : places.front());
    choice.Entry.FileName = name;
    return choice;
}

std::string SubfolderBelow(const std::string& folder, const std::string& sizeFolder)
{
    // sizeFolder must end with '/', or "/t/48" would also match "/t/48x48/".
    if (folder.size() < sizeFolder.size() || folder.compare(0, sizeFolder.size(), sizeFolder) != 0)
        return "";
    return folder.substr(sizeFolder.size());
}

// The theme audit's findings for the rows of the icon list, from the fill's own decoding.
#include "audit/core/row_findings.h"

#include "audit/core/duplicates.h"
#include "audit/core/file_check.h"
#include "audit/core/theme_findings.h"
#include "audit/core/theme_layout.h"
#include "scan/core/paths.h"
#include "audit/core/work_pool.h"

#include <sys/stat.h>
#include <unordered_map>

namespace {

// A file that decoded needs no second decode: its links and its size say the rest. One
// that did not, or that the fill did not decode (picture null), is checked in full.
void CheckListedFile(const IconEntry& entry, const AuditRoot& root, const ListedPicture* picture,
                     FileCheck& check)
{
    if (!picture || !picture->Decoded) {
        CheckIconFile(entry, root, check);
        return;
    }
    struct stat own;
    if (lstat((entry.FolderPath + entry.FileName).c_str(), &own) != 0)
        return;
    std::string linkText;
    if (S_ISLNK(own.st_mode))
        linkText = CheckLinkText(entry, root, static_cast<size_t>(own.st_size), check);
    CheckPictureSize(entry, root, picture->Width, picture->Height, linkText, check);
    if (S_ISREG(own.st_mode) && own.st_size <= DuplicateSizeLimit) {
        check.Compared = true;
        check.Size = own.st_size;
        check.Device = own.st_dev;
        check.Inode = own.st_ino;
    }
}

// Only a file whose size another file shares can have a duplicate.
std::vector<size_t> FilesToHash(const std::vector<FileCheck>& checks)
{
    std::unordered_map<off_t, size_t> filesOfSize;
    for (const FileCheck& check : checks)
        if (check.Compared)
            ++filesOfSize[check.Size];
    std::vector<size_t> toHash;
    for (size_t i = 0; i < checks.size(); ++i)
        if (checks[i].Compared && !checks[i].Hashed && filesOfSize[checks[i].Size] > 1)
            toHash.push_back(i);
    return toHash;
}

} // namespace

ListedPicture ListedPictureOf(const DecodedEntry& result)
{
    ListedPicture picture;
    // the fill decodes every file to its end, but keeps the pixels of few
    picture.Decoded = result.HasPicture();
    picture.Width = result.Image.Width;
    picture.Height = result.Image.Height;
    return picture;
}

void FindListFindings(const IconEntries& entries, const std::string& folder,
                      const std::vector<ListedPicture>& pictures, unsigned threadCount,
                      ListFindings& findings)
{
    findings.Folder = EnsureTrailingSlash(folder);
    findings.Rows.assign(entries.size(), CheckFindings());
    AuditRoot root = MakeAuditRoot(folder);
    ThemeLayout layout;
    FindThemes(root.Start, root.Absolute, ThemeFoldersAbove(entries, root.Start), layout);
    PlaceFolders(entries, layout);
    root.Themes = &layout;
    std::vector<FileCheck> checks(entries.size());
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const IconEntry& entry : entries)
        paths.push_back(entry.FolderPath + entry.FileName);
    RunOnWorkers(entries.size(), threadCount, [&](size_t i) {
        CheckListedFile(entries[i], root, i < pictures.size() ? &pictures[i] : nullptr, checks[i]);
    });
    std::vector<size_t> toHash = FilesToHash(checks);
    RunOnWorkers(toHash.size(), threadCount, [&](size_t i) {
        size_t index = toHash[i];
        if (!HashContents(paths[index], checks[index]))
            checks[index].Compared = false;
    });
    FindDuplicates(paths, checks, threadCount);
    std::vector<CheckFindings> themeFindings(entries.size());
    FindThemeFileFindings(layout, entries, themeFindings);
    for (size_t i = 0; i < checks.size(); ++i) {
        CheckFindings& found = checks[i].Findings;
        found.insert(found.end(), themeFindings[i].begin(), themeFindings[i].end());
        SortFindings(checks[i].Findings);
        for (CheckFinding& finding : checks[i].Findings)
            std::string().swap(finding.Path);
        findings.Rows[i] = std::move(checks[i].Findings);
    }
}

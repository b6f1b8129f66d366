// The theme audit's findings for the rows of the icon list, from the fill's own decoding.
#include "audit/core/row_findings.h"

#include "audit/core/duplicates.h"
#include "audit/core/file_check.h"
#include "audit/core/audit_root.h"
#include "audit/core/theme_findings.h"
#include "audit/core/theme_layout.h"
#include "scan/core/work_pool.h"
#include "scan/core/paths.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A file that decoded needs no second decode: its links and its size say the rest. One
// that did not, or that the fill did not decode (picture null), is checked in full.
void CheckListedFile(const IconEntry& entry, const AuditRoot& root, const ListedPicture* picture,
                     FileCheck& check)
{
    if (!picture || !picture->Decoded) {
        EntryFolder folder(root, entry);
        if (folder.Fd >= 0)
            CheckIconFile(folder.Fd, entry, root, check);
        return;
    }
    // most files are no link: their folder is opened only for a link, whose text is read
    // and placed from it
    struct stat own;
    if (!StatEntryFile(root, entry, own))
        return;
    std::string linkText;
    if (S_ISLNK(own.st_mode)) {
        EntryFolder folder(root, entry);
        if (folder.Fd < 0)
            return;
        linkText = CheckLinkText(folder.Fd, entry, root, static_cast<size_t>(own.st_size), check);
    }
    CheckPictureSize(entry, root, picture->Width, picture->Height, linkText, check);
    if (S_ISREG(own.st_mode) && own.st_size <= DuplicateSizeLimit) {
        check.Compared = true;
        check.Size = own.st_size;
        check.Device = own.st_dev;
        check.Inode = own.st_ino;
    }
}

} // namespace

void FindListFindings(const IconEntries& entries, const std::string& folder,
                      const std::vector<ListedPicture>& pictures, unsigned threadCount,
                      ListFindings& findings, const std::atomic<bool>* stop)
{
    findings.Folder = EnsureTrailingSlash(folder);
    findings.Rows.assign(entries.size(), CheckFindings());
    AuditRoot root(folder);
    root.Stop = stop;
    ThemeLayout layout;
    FindThemes(root.Start, root.Absolute, ThemeFoldersAbove(entries, root.Start, root.Fd), layout, root.Fd);
    PlaceFolders(entries, layout);
    root.Themes = &layout;
    std::vector<FileCheck> checks(entries.size());
    std::vector<CheckFindings> themeFindings(entries.size());
    // the theme's findings need no file's contents, so they are found beside the checks;
    // the rows are the PNG files only
    RunAlongside([&] { FindThemeFileFindings(layout, entries, false, themeFindings); }, [&] {
        RunOnWorkers(entries.size(), threadCount, [&](size_t i) {
            if (!AuditStopped(root))
                CheckListedFile(entries[i], root, i < pictures.size() ? &pictures[i] : nullptr, checks[i]);
        });
        FindDuplicates(entries, root, checks, threadCount);
    });
    for (size_t i = 0; i < checks.size(); ++i) {
        CheckFindings& found = checks[i].Findings;
        found.insert(found.end(), themeFindings[i].begin(), themeFindings[i].end());
        SortFindings(checks[i].Findings);
        for (CheckFinding& finding : checks[i].Findings)
            std::string().swap(finding.Path);
        findings.Rows[i] = std::move(checks[i].Findings);
    }
}

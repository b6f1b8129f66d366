// The audit of one listed file: its links, its kind, its picture; all but duplicates.
#include "audit/core/file_check.h"

#include "audit/core/size_folder_rule.h"
#include "png/core/png_diagnose.h"
#include "scan/core/link_target.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsInside(const std::string& target, const std::string& absoluteRoot)
{
    if (absoluteRoot == "/")
        return true;
    return target.size() > absoluteRoot.size() && target.compare(0, absoluteRoot.size(), absoluteRoot) == 0 &&
           target[absoluteRoot.size()] == '/';
}

void Add(FileCheck& check, const std::string& path, FindingKind kind, const std::string& detail)
{
    check.Findings.push_back(CheckFinding{path, kind, detail});
}

// The link's text, after adding link-outside when it leads out of root.
std::string CheckOwnText(int folderFd, const IconEntry& entry, const AuditRoot& root, size_t linkSize,
                         FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    std::string text = ReadLinkTextAt(folderFd, entry.FileName, linkSize);
    std::string resolved = ResolveLinkTarget(AbsoluteFolderOf(root, entry), text);
    if (!IsInside(resolved, root.Absolute))
        Add(check, path, FindingKind::LinkOutside, resolved);
    return text;
}

// False when the link leads to nothing that can be looked at further.
bool CheckLink(int folderFd, const IconEntry& entry, const AuditRoot& root, const struct stat& own,
               struct stat& target, FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    std::string text = CheckOwnText(folderFd, entry, root, static_cast<size_t>(own.st_size), check);
    if (fstatat(folderFd, entry.FileName.c_str(), &target, 0) == 0)
        return true;
    if (errno == ELOOP)
        Add(check, path, FindingKind::LinkLoop, text);
    else if (errno == ENOENT || errno == ENOTDIR)
        Add(check, path, FindingKind::DanglingLink, text);
    return false;
}

const char* SpecialKindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "folder";
    if (S_ISFIFO(mode)) return "fifo";
    if (S_ISCHR(mode)) return "character device";
    if (S_ISBLK(mode)) return "block device";
    if (S_ISSOCK(mode)) return "socket";
    return nullptr;
}

std::string SizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

void AddSizeMismatch(const IconEntry& entry, const AuditRoot& root, int width, int height, FileCheck& check)
{
    long long expected = 0;
    std::string path = entry.FolderPath + entry.FileName;
    if (IsSizeMismatch(SizeRulePath(root, entry), width, height, expected))
        Add(check, path, FindingKind::SizeMismatch,
            SizeText(width, height) + ", expected " + std::to_string(expected) + "x" + std::to_string(expected));
}

void AddPictureFindings(const IconEntry& entry, const AuditRoot& root, const PngDiagnosis& diagnosis,
                        FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    std::string size = SizeText(diagnosis.Width, diagnosis.Height);
    switch (diagnosis.Verdict) {
    case PngVerdict::NotPng:
        Add(check, path, FindingKind::NotPng, "no PNG signature");
        break;
    case PngVerdict::Damaged:
        Add(check, path, FindingKind::Damaged, diagnosis.Reason);
        break;
    case PngVerdict::TooLarge:
        Add(check, path, FindingKind::TooLarge, size);
        break;
    case PngVerdict::Picture:
        AddSizeMismatch(entry, root, diagnosis.Width, diagnosis.Height, check);
        break;
    }
}

// Reads the contents once, for the picture's verdict, through the reader with no pixels
// kept; the duplicate search reads them again only where another file has the same size.
void CheckContents(int folderFd, const IconEntry& entry, const AuditRoot& root, bool compared,
                   FileCheck& check)
{
    int fd = openat(folderFd, entry.FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    PngDiagnosis diagnosis;
    DiagnosePngFd(fd, st.st_size, diagnosis);
    close(fd);
    if (compared && st.st_size <= DuplicateSizeLimit) {
        check.Compared = true;
        check.Size = st.st_size;
        check.Device = st.st_dev;
        check.Inode = st.st_ino;
    }
    AddPictureFindings(entry, root, diagnosis, check);
}

} // namespace

void CheckIconFile(int folderFd, const IconEntry& entry, const AuditRoot& root, FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    struct stat own;
    if (fstatat(folderFd, entry.FileName.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0)
        return; // gone since the walk
    struct stat target = own;
    if (S_ISLNK(own.st_mode) && !CheckLink(folderFd, entry, root, own, target, check))
        return;
    if (const char* special = SpecialKindOf(target.st_mode)) {
        Add(check, path, FindingKind::SpecialFile, special);
        return;
    }
    if (S_ISREG(target.st_mode))
        CheckContents(folderFd, entry, root, S_ISREG(own.st_mode), check);
}

void CheckLinkText(int folderFd, const IconEntry& entry, const AuditRoot& root, size_t linkSize,
                   FileCheck& check)
{
    CheckOwnText(folderFd, entry, root, linkSize, check);
}

void CheckPictureSize(const IconEntry& entry, const AuditRoot& root, int width, int height,
                      FileCheck& check)
{
    AddSizeMismatch(entry, root, width, height, check);
}

// The audit of one listed file: its links, its kind, its picture; all but duplicates.
#include "audit/core/file_check.h"

#include "audit/core/size_folder_rule.h"
#include "png/core/png_diagnose.h"
#include "png/core/read_up_to.h"
#include "scan/core/link_target.h"
#include "scan/core/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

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
std::string CheckOwnText(const std::string& path, const IconEntry& entry, const AuditRoot& root,
                         size_t linkSize, FileCheck& check)
{
    std::string text = ReadLinkTextAt(AT_FDCWD, path, linkSize);
    std::string linkFolder = root.Absolute + "/" + entry.FolderPath.substr(root.Start.size());
    std::string resolved = ResolveLinkTarget(linkFolder, text);
    if (!IsInside(resolved, root.Absolute))
        Add(check, path, FindingKind::LinkOutside, resolved);
    return text;
}

// False when the link leads to nothing that can be looked at further.
bool CheckLink(const std::string& path, const IconEntry& entry, const AuditRoot& root,
               const struct stat& own, struct stat& target, FileCheck& check)
{
    std::string text = CheckOwnText(path, entry, root, static_cast<size_t>(own.st_size), check);
    if (stat(path.c_str(), &target) == 0)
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

void AddSizeMismatch(const std::string& path, const std::string& folderPath, int width, int height,
                     FileCheck& check)
{
    long long expected = 0;
    if (IsSizeMismatch(folderPath, width, height, expected))
        Add(check, path, FindingKind::SizeMismatch,
            SizeText(width, height) + ", expected " + std::to_string(expected) + "x" + std::to_string(expected));
}

void AddPictureFindings(const std::string& path, const std::string& folderPath,
                        const PngDiagnosis& diagnosis, FileCheck& check)
{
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
        AddSizeMismatch(path, folderPath, diagnosis.Width, diagnosis.Height, check);
        break;
    }
}

// The hash of the first HashedPrefix bytes of an open regular file of size bytes, read
// from its start into prefix; the count read, or -1.
ssize_t HashPrefix(int fd, off_t size, std::vector<unsigned char>& prefix, FileCheck& check)
{
    prefix.resize(static_cast<size_t>(std::min<off_t>(size, static_cast<off_t>(HashedPrefix))));
    if (lseek(fd, 0, SEEK_SET) != 0)
        return -1;
    ssize_t got = ReadUpTo(fd, prefix.data(), prefix.size());
    if (got >= 0) {
        check.Hash = ContentHash(prefix.data(), static_cast<size_t>(got));
        check.Hashed = true;
    }
    return got;
}

// The picture's verdict, from the reader with no pixels kept, and, for the duplicate
// search, the hash; a file no larger than the hashed prefix is read once for both.
void CheckContents(const std::string& path, const std::string& folderPath, bool compared,
                   FileCheck& check)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    ssize_t hashed = -1;
    std::vector<unsigned char> prefix;
    if (compared && st.st_size <= DuplicateSizeLimit) {
        hashed = HashPrefix(fd, st.st_size, prefix, check);
        check.Compared = hashed >= 0;
        check.Size = st.st_size;
        check.Device = st.st_dev;
        check.Inode = st.st_ino;
    }
    PngDiagnosis diagnosis;
    if (hashed >= 0 && hashed == st.st_size)
        DiagnosePngBytes(prefix.data(), static_cast<size_t>(hashed), diagnosis);
    else
        DiagnosePngFd(fd, st.st_size, diagnosis);
    close(fd);
    AddPictureFindings(path, folderPath, diagnosis, check);
}

} // namespace

AuditRoot MakeAuditRoot(const std::string& folder)
{
    AuditRoot root;
    root.Start = EnsureTrailingSlash(folder);
    root.Absolute = ResolveLinkTarget(CurrentFolder(), folder);
    return root;
}

void CheckIconFile(const IconEntry& entry, const AuditRoot& root, FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    struct stat own;
    if (lstat(path.c_str(), &own) != 0)
        return; // gone since the walk
    struct stat target = own;
    if (S_ISLNK(own.st_mode) && !CheckLink(path, entry, root, own, target, check))
        return;
    if (const char* special = SpecialKindOf(target.st_mode)) {
        Add(check, path, FindingKind::SpecialFile, special);
        return;
    }
    if (S_ISREG(target.st_mode))
        CheckContents(path, entry.FolderPath, S_ISREG(own.st_mode), check);
}

void CheckLinkText(const IconEntry& entry, const AuditRoot& root, size_t linkSize, FileCheck& check)
{
    CheckOwnText(entry.FolderPath + entry.FileName, entry, root, linkSize, check);
}

void CheckPictureSize(const IconEntry& entry, int width, int height, FileCheck& check)
{
    AddSizeMismatch(entry.FolderPath + entry.FileName, entry.FolderPath, width, height, check);
}

bool HashContents(const std::string& path, FileCheck& check)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool hashed = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= DuplicateSizeLimit) {
        std::vector<unsigned char> prefix;
        hashed = HashPrefix(fd, st.st_size, prefix, check) >= 0;
    }
    close(fd);
    return hashed;
}

uint64_t ContentHash(const unsigned char* data, size_t size)
{
    size_t hashed = size < HashedPrefix ? size : HashedPrefix;
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(data), hashed));
}

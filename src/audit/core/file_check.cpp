// The audit of one listed file: its links, its kind, its picture; all but duplicates.
#include "audit/core/file_check.h"

#include "scan/core/link_target.h"
#include "png/core/png_diagnose.h"
#include "scan/core/paths.h"
#include "png/core/read_up_to.h"
#include "audit/core/size_folder_rule.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Files up to this size are read whole, diagnosed from memory and hashed from the same
// bytes; larger ones are streamed.
constexpr off_t WholeReadLimit = 16 << 20;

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

std::string ReadLinkText(const std::string& path, size_t sizeGuess)
{
    std::string text(sizeGuess + 1, '\0');
    for (;;) {
        ssize_t length = readlink(path.c_str(), &text[0], text.size());
        if (length < 0)
            return std::string();
        if (static_cast<size_t>(length) < text.size()) {
            text.resize(static_cast<size_t>(length));
            return text;
        }
        text.resize(text.size() * 2);
    }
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
    std::string text = ReadLinkText(path, linkSize);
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

// False on a read error; a file that shrank meanwhile gives what it still holds.
bool ReadWhole(int fd, std::vector<unsigned char>& bytes)
{
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t part = read(fd, bytes.data() + got, bytes.size() - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0)
            return false;
        if (part == 0)
            break;
        got += static_cast<size_t>(part);
    }
    bytes.resize(got);
    return true;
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

// Reads the contents once: the picture's verdict and, for the duplicate search, the hash.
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
    PngDiagnosis diagnosis;
    if (st.st_size <= WholeReadLimit) {
        std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
        bool read = ReadWhole(fd, bytes);
        close(fd);
        if (!read)
            return;
        DiagnosePngBytes(bytes.data(), bytes.size(), diagnosis);
        if (compared && st.st_size <= DuplicateSizeLimit) {
            check.Compared = true;
            check.Size = static_cast<off_t>(bytes.size());
            check.Device = st.st_dev;
            check.Inode = st.st_ino;
            check.Hash = ContentHash(bytes.data(), bytes.size());
            check.Hashed = true;
        }
    } else {
        close(fd);
        DiagnosePngFile(path, diagnosis);
    }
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
        unsigned char prefix[HashedPrefix];
        ssize_t got = ReadUpTo(fd, prefix, HashedPrefix);
        if (got >= 0) {
            check.Hash = ContentHash(prefix, static_cast<size_t>(got));
            check.Hashed = hashed = true;
        }
    }
    close(fd);
    return hashed;
}

uint64_t ContentHash(const unsigned char* data, size_t size)
{
    size_t hashed = size < HashedPrefix ? size : HashedPrefix;
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(data), hashed));
}

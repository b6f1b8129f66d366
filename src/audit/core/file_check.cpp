// The audit of one listed file: its links, its kind, its picture; all but duplicates.
#include "audit/core/file_check.h"

#include "scan/core/link_target.h"
#include "png/core/png_diagnose.h"
#include "scan/core/paths.h"
#include "png/core/read_up_to.h"
#include "audit/core/link_chain.h"
#include "audit/core/link_text_file.h"
#include "audit/core/size_folder_rule.h"
#include "audit/core/theme_layout.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

std::string LinkFolderOf(const IconEntry& entry, const AuditRoot& root)
{
    return root.Absolute + "/" + entry.FolderPath.substr(root.Start.size());
}

// The link's text, after adding link-outside when it leads out of root.
std::string CheckOwnText(const std::string& path, const IconEntry& entry, const AuditRoot& root,
                         size_t linkSize, FileCheck& check)
{
    std::string text = ReadLinkText(path, linkSize);
    std::string linkFolder = LinkFolderOf(entry, root);
    std::string resolved = ResolveLinkTarget(linkFolder, text);
    if (!IsInside(resolved, root.Absolute))
        Add(check, path, FindingKind::LinkOutside, resolved);
    return text;
}

// False when the link leads to nothing that can be looked at further; text receives the
// link's own text.
bool CheckLink(const std::string& path, const IconEntry& entry, const AuditRoot& root,
               const struct stat& own, struct stat& target, std::string& text, FileCheck& check)
{
    text = CheckOwnText(path, entry, root, static_cast<size_t>(own.st_size), check);
    if (stat(path.c_str(), &target) == 0)
        return true;
    if (errno == ELOOP)
        Add(check, path, FindingKind::LinkLoop, text);
    else if (errno == ENOENT || errno == ENOTDIR)
        Add(check, path, FindingKind::DanglingLink, text);
    else
        Add(check, path, FindingKind::Unreadable, strerror(errno));
    return false;
}

// The findings from first on are the target's: they say which file the link leads to.
void NameLinkTarget(FileCheck& check, size_t first, const IconEntry& entry, const AuditRoot& root,
                    const std::string& text)
{
    if (text.empty() || first == check.Findings.size())
        return;
    std::string target = FinalLinkTarget(LinkFolderOf(entry, root), text);
    for (size_t i = first; i < check.Findings.size(); ++i)
        check.Findings[i].Detail += ", through the link to " + target;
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

// A folder that index.theme lists asks for what lookup serves from it; any other, for
// what its name says.
void AddSizeMismatch(const std::string& path, const std::string& folderPath, const AuditRoot& root,
                     int width, int height, FileCheck& check)
{
    SideRange sides = ListedSides(root.Themes, folderPath);
    bool mismatch = false;
    if (sides.High > 0) {
        mismatch = IsOutsideSides(folderPath, sides, width, height);
    } else {
        long long expected = 0;
        mismatch = IsSizeMismatch(folderPath, width, height, expected);
        sides = SideRange{expected, expected, expected};
    }
    if (mismatch)
        Add(check, path, FindingKind::SizeMismatch, SizeText(width, height) + ", expected " + SidesText(sides));
}

std::string NotPngText(const unsigned char* bytes, size_t size)
{
    std::string target;
    if (bytes && IsLinkSavedAsText(bytes, size, target))
        return "a link saved as a text file: " + target;
    return "no PNG signature";
}

// bytes: the whole contents when they were read whole, else nullptr.
void AddPictureFindings(const std::string& path, const std::string& folderPath, const AuditRoot& root,
                        const PngDiagnosis& diagnosis, const unsigned char* bytes, size_t size,
                        FileCheck& check)
{
    std::string sizeText = SizeText(diagnosis.Width, diagnosis.Height);
    switch (diagnosis.Verdict) {
    case PngVerdict::NotPng:
        Add(check, path, FindingKind::NotPng, NotPngText(bytes, size));
        break;
    case PngVerdict::Damaged:
        Add(check, path, FindingKind::Damaged, diagnosis.Reason);
        break;
    case PngVerdict::TooLarge:
        Add(check, path, FindingKind::TooLarge, sizeText);
        break;
    case PngVerdict::Picture:
        AddSizeMismatch(path, folderPath, root, diagnosis.Width, diagnosis.Height, check);
        break;
    }
}

// Reads the contents once: the picture's verdict and, for the duplicate search, the hash.
void CheckContents(const std::string& path, const std::string& folderPath, const AuditRoot& root,
                   bool compared, FileCheck& check)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)   // else gone since the walk
            Add(check, path, FindingKind::Unreadable, strerror(errno));
        return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    PngDiagnosis diagnosis;
    if (st.st_size <= WholeReadLimit) {
        std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
        bool read = ReadWhole(fd, bytes);
        int error = errno;
        close(fd);
        if (!read) {
            Add(check, path, FindingKind::Unreadable, strerror(error));
            return;
        }
        DiagnosePngBytes(bytes.data(), bytes.size(), diagnosis);
        if (compared && st.st_size <= DuplicateSizeLimit) {
            check.Compared = true;
            check.Size = static_cast<off_t>(bytes.size());
            check.Device = st.st_dev;
            check.Inode = st.st_ino;
            check.Hash = ContentHash(bytes.data(), bytes.size());
            check.Hashed = true;
        }
        AddPictureFindings(path, folderPath, root, diagnosis, bytes.data(), bytes.size(), check);
        return;
    }
    close(fd);
    DiagnosePngFile(path, diagnosis);
    AddPictureFindings(path, folderPath, root, diagnosis, nullptr, 0, check);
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
    std::string linkText;
    bool isLink = S_ISLNK(own.st_mode);
    if (isLink && !CheckLink(path, entry, root, own, target, linkText, check)) {
        if (!check.Findings.empty() && check.Findings.back().Kind == FindingKind::Unreadable)
            NameLinkTarget(check, check.Findings.size() - 1, entry, root, linkText);
        return;
    }
    size_t first = check.Findings.size();
    if (const char* special = SpecialKindOf(target.st_mode))
        Add(check, path, FindingKind::SpecialFile, special);
    else if (S_ISREG(target.st_mode))
        CheckContents(path, entry.FolderPath, root, S_ISREG(own.st_mode), check);
    if (isLink)
        NameLinkTarget(check, first, entry, root, linkText);
}

std::string CheckLinkText(const IconEntry& entry, const AuditRoot& root, size_t linkSize, FileCheck& check)
{
    return CheckOwnText(entry.FolderPath + entry.FileName, entry, root, linkSize, check);
}

void CheckPictureSize(const IconEntry& entry, const AuditRoot& root, int width, int height,
                      const std::string& linkText, FileCheck& check)
{
    size_t first = check.Findings.size();
    AddSizeMismatch(entry.FolderPath + entry.FileName, entry.FolderPath, root, width, height, check);
    if (!linkText.empty())
        NameLinkTarget(check, first, entry, root, linkText);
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

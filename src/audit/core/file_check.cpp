// The audit of one listed file: its links, its kind, its picture; all but duplicates.
#include "audit/core/file_check.h"

#include "audit/core/link_chain.h"
#include "audit/core/link_text_file.h"
#include "audit/core/size_folder_rule.h"
#include "audit/core/theme_layout.h"
#include "png/core/png_diagnose.h"
#include "scan/core/link_target.h"
#include "scan/core/paths.h"
#include "svg/core/svg_diagnose.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest side a drawing is drawn at; a folder that asks for more is drawn at the
// drawing's own size.
constexpr long long MaxDrawnSide = 1024;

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

// False when the link leads to nothing that can be looked at further; text receives the
// link's own text.
bool CheckLink(int folderFd, const IconEntry& entry, const AuditRoot& root, const struct stat& own,
               struct stat& target, std::string& text, FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    text = CheckOwnText(folderFd, entry, root, static_cast<size_t>(own.st_size), check);
    if (fstatat(folderFd, entry.FileName.c_str(), &target, 0) == 0)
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
    std::string target = FinalLinkTarget(AbsoluteFolderOf(root, entry), text);
    for (size_t i = first; i < check.Findings.size(); ++i)
        check.Findings[i].LinkTarget = target;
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

void AddSides(FileCheck& check, const std::string& path, FindingKind kind, const PictureSides& sides)
{
    CheckFinding finding(path, kind);
    finding.Sides = sides;
    check.Findings.push_back(std::move(finding));
}

// A folder that index.theme lists asks for what lookup serves from it; any other, for
// what its name says.
void AddSizeMismatch(const IconEntry& entry, const AuditRoot& root, int width, int height, FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    std::string rulePath = SizeRulePath(root, entry);
    SideRange sides = ListedSides(root.Themes, entry.FolderPath);
    bool mismatch = false;
    if (sides.High > 0) {
        mismatch = IsOutsideSides(rulePath, sides, width, height);
    } else {
        long long expected = 0;
        mismatch = IsSizeMismatch(rulePath, width, height, expected);
        sides = SideRange{expected, expected, expected};
    }
    if (!mismatch)
        return;
    bool notSquare = IsOnlyNotSquare(rulePath, sides, width, height);
    AddSides(check, path, FindingKind::SizeMismatch,
             PictureSides{true, false, notSquare, width, height, sides.Low, sides.High});
}

// A file short enough to be a link saved as text is read once more to say so; otherwise
// what the reader said.
std::string NotPictureText(int fd, off_t size, const std::string& reason)
{
    if (size <= 0 || static_cast<size_t>(size) > LinkTextLimit)
        return reason;
    unsigned char bytes[LinkTextLimit];
    ssize_t got = pread(fd, bytes, static_cast<size_t>(size), 0);
    std::string target;
    if (got > 0 && IsLinkSavedAsText(bytes, static_cast<size_t>(got), target))
        return "a link saved as a text file: " + target;
    return reason;
}

bool IsDrawingName(const std::string& fileName)
{
    std::string extension = LowerCase(ExtensionOf(fileName));
    return extension == "svg" || extension == "svgz";
}

int RoundedSide(double side)
{
    if (!(side > 0))
        return 0;
    return side >= INT_MAX ? INT_MAX : static_cast<int>(std::lround(side));
}

// A drawing is scaled by lookup to any size a Scalable folder takes; a Fixed or a Threshold
// folder that index.theme lists asks for its Size (a drawing for a scaled folder is drawn
// at the unscaled size, and rendered at the scale).
void AddDrawingSizeMismatch(const IconEntry& entry, const AuditRoot& root, double width, double height,
                            FileCheck& check)
{
    const FolderPlace* place = root.Themes ? PlaceOf(*root.Themes, entry.FolderPath) : nullptr;
    if (!place || !place->Listed || !place->Listed->Usable || place->Listed->Type == FolderType::Scalable)
        return;
    ListedFolder unscaled = *place->Listed;
    unscaled.Scale = 1;
    SideRange sides = SidesOf(unscaled);
    int drawnWidth = RoundedSide(width), drawnHeight = RoundedSide(height);
    if (IsOutsideSides(SizeRulePath(root, entry), sides, drawnWidth, drawnHeight))
        AddSides(check, entry.FolderPath + entry.FileName, FindingKind::SizeMismatch,
                 PictureSides{true, true, false, drawnWidth, drawnHeight, sides.Low, sides.High});
}

// The side a drawing is drawn at: what lookup serves from its folder (the Size of a folder
// index.theme lists, times its Scale), else what the folder's name says; 0 (its own size)
// when neither says.
int DrawnSideOf(const IconEntry& entry, const AuditRoot& root)
{
    const FolderPlace* place = root.Themes ? PlaceOf(*root.Themes, entry.FolderPath) : nullptr;
    long long side = 0;
    if (place && place->Listed && place->Listed->Usable)
        side = place->Listed->Size * place->Listed->Scale;
    if (side <= 0)
        side = ExpectedPictureSide(SizeRulePath(root, entry));
    return side > 0 && side <= MaxDrawnSide ? static_cast<int>(side) : 0;
}

std::string SecondsText(double seconds)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

void AddDrawingFindings(const IconEntry& entry, const AuditRoot& root, const SvgDiagnosis& diagnosis,
                        const std::string& notSvgText, FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    switch (diagnosis.Verdict) {
    case SvgVerdict::NotSvg:
        Add(check, path, FindingKind::NotSvg, notSvgText);
        break;
    case SvgVerdict::Damaged:
        Add(check, path, FindingKind::Damaged, diagnosis.Reason);
        break;
    case SvgVerdict::TooLarge:
        Add(check, path, FindingKind::TooLarge, diagnosis.Reason);
        break;
    case SvgVerdict::Drawing:
        if (diagnosis.Sized)
            AddDrawingSizeMismatch(entry, root, diagnosis.Width, diagnosis.Height, check);
        if (diagnosis.DrawSeconds >= SlowDrawSeconds)
            Add(check, path, FindingKind::SlowToDraw,
                "took " + SecondsText(diagnosis.DrawSeconds) + " s to draw at " + std::to_string(diagnosis.DrawnWidth) +
                    " \u00d7 " + std::to_string(diagnosis.DrawnHeight));
        for (const SvgReference& reference : diagnosis.References)
            Add(check, path,
                reference.Kind == SvgReferenceKind::EmbeddedRaster ? FindingKind::EmbeddedRaster
                                                                   : FindingKind::ExternalReference,
                reference.Text);
        break;
    }
}

// The drawing's verdict; the bytes are read whole, within the reader's bound.
void CheckDrawing(int fd, off_t size, const IconEntry& entry, const AuditRoot& root, FileCheck& check)
{
    SvgDiagnosis diagnosis;
    DiagnoseSvgFd(fd, size, DrawnSideOf(entry, root), diagnosis);
    std::string notSvgText =
        diagnosis.Verdict == SvgVerdict::NotSvg ? NotPictureText(fd, size, diagnosis.Reason) : "";
    AddDrawingFindings(entry, root, diagnosis, notSvgText, check);
}

void AddPictureFindings(const IconEntry& entry, const AuditRoot& root, const PngDiagnosis& diagnosis,
                        const std::string& notPngText, FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    switch (diagnosis.Verdict) {
    case PngVerdict::NotPng:
        Add(check, path, FindingKind::NotPng, notPngText);
        break;
    case PngVerdict::Damaged:
        Add(check, path, FindingKind::Damaged, diagnosis.Reason);
        break;
    case PngVerdict::TooLarge:
        AddSides(check, path, FindingKind::TooLarge,
                 PictureSides{true, false, false, diagnosis.Width, diagnosis.Height, 0, 0});
        break;
    case PngVerdict::Picture:
        AddSizeMismatch(entry, root, diagnosis.Width, diagnosis.Height, check);
        break;
    }
}

// Reads the contents once, for the picture's verdict, through the reader with no pixels
// kept (a drawing's through the SVG reader); the duplicate search reads them again only
// where another file has the same size.
void CheckContents(int folderFd, const IconEntry& entry, const AuditRoot& root, bool compared,
                   FileCheck& check)
{
    int fd = openat(folderFd, entry.FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)   // else gone since the walk
            Add(check, entry.FolderPath + entry.FileName, FindingKind::Unreadable, strerror(errno));
        return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    if (compared && st.st_size <= DuplicateSizeLimit) {
        check.Compared = true;
        check.Size = st.st_size;
        check.Device = st.st_dev;
        check.Inode = st.st_ino;
    }
    if (IsDrawingName(entry.FileName)) {
        CheckDrawing(fd, st.st_size, entry, root, check);
        close(fd);
        return;
    }
    PngDiagnosis diagnosis;
    DiagnosePngFd(fd, st.st_size, diagnosis);
    std::string notPngText =
        diagnosis.Verdict == PngVerdict::NotPng ? NotPictureText(fd, st.st_size, "no PNG signature") : "";
    close(fd);
    AddPictureFindings(entry, root, diagnosis, notPngText, check);
}

} // namespace

void CheckIconFile(int folderFd, const IconEntry& entry, const AuditRoot& root, FileCheck& check)
{
    std::string path = entry.FolderPath + entry.FileName;
    struct stat own;
    if (fstatat(folderFd, entry.FileName.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0)
        return; // gone since the walk
    struct stat target = own;
    std::string linkText;
    bool isLink = S_ISLNK(own.st_mode);
    if (isLink && !CheckLink(folderFd, entry, root, own, target, linkText, check)) {
        if (!check.Findings.empty() && check.Findings.back().Kind == FindingKind::Unreadable)
            NameLinkTarget(check, check.Findings.size() - 1, entry, root, linkText);
        return;
    }
    size_t first = check.Findings.size();
    if (const char* special = SpecialKindOf(target.st_mode))
        Add(check, path, FindingKind::SpecialFile, special);
    else if (S_ISREG(target.st_mode))
        CheckContents(folderFd, entry, root, S_ISREG(own.st_mode), check);
    if (isLink)
        NameLinkTarget(check, first, entry, root, linkText);
}

std::string CheckLinkText(int folderFd, const IconEntry& entry, const AuditRoot& root, size_t linkSize,
                          FileCheck& check)
{
    return CheckOwnText(folderFd, entry, root, linkSize, check);
}

void CheckPictureSize(const IconEntry& entry, const AuditRoot& root, int width, int height,
                      const std::string& linkText, FileCheck& check)
{
    size_t first = check.Findings.size();
    AddSizeMismatch(entry, root, width, height, check);
    if (!linkText.empty())
        NameLinkTarget(check, first, entry, root, linkText);
}

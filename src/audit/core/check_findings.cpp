// What the theme audit finds: one record per problem of one file, and its output line.
#include "audit/core/check_findings.h"

#include "audit/core/finding_detail.h"
#include "audit/core/path_escape.h"

#include <algorithm>
#include <cstring>

namespace {

// One row per kind, in the order of FindingKind.
constexpr FindingKindText KindTexts[] = {
    {FindingKind::DanglingLink, "dangling-link", "A symbolic link whose final target does not exist",
     "A symbolic link, or a chain of them, ends at a name that does not exist, so the icon is missing. "
     "The detail is the link's own text.",
     false},
    {FindingKind::LinkLoop, "link-loop", "A chain of symbolic links that never ends",
     "Following the link leads back to a link already followed, so the icon can never be read. "
     "The detail is the link's own text.",
     false},
    {FindingKind::LinkOutside, "link-outside", "A symbolic link that leads outside the checked folder",
     "The link's text, resolved by name link by link, leads outside the checked folder, so the theme "
     "depends on a file it does not hold. The detail is the target as an absolute path.",
     true},
    {FindingKind::SpecialFile, "special-file", "A PNG name on a fifo, device, socket or folder",
     "The name ends in .png but the file, or the file a link leads to, is a fifo, a device, a socket or "
     "a folder. The detail names which.",
     false},
    {FindingKind::NotPng, "not-png", "A PNG name on a file without the PNG signature",
     "The file does not begin with the PNG signature. The detail says so, or names the path that a "
     "link saved as a text file holds.",
     false},
    {FindingKind::Damaged, "damaged",
     "A picture that does not decode to its end, or an SVG file librsvg cannot load or draw",
     "The picture's data is cut short or damaged, so the file is shown without a picture. The detail is "
     "\"truncated\", the chunk whose check sum is wrong, or libpng's message; for an SVG file, librsvg's "
     "message, \"the renderer failed (...)\" when drawing it ended the renderer's process, or \"drawing it "
     "passed 5 s, stopped\" when the drawing took longer than the time limit.",
     false},
    {FindingKind::TooLarge, "too-large", "A picture declared larger than 4096 x 4096, or an SVG file too costly to load",
     "The picture's header declares more than 4096 pixels in width or height, more than is decoded. "
     "The detail is the declared WIDTHxHEIGHT.",
     false},
    {FindingKind::SizeMismatch, "size-mismatch", "A picture of a size its folder does not take",
     "The picture's size is not one that its folder takes: the Size, Scale, Type, MinSize, MaxSize and "
     "Threshold of index.theme for a listed folder, the size in the folder's name otherwise. The detail "
     "gives the picture's size and the expected one.",
     false},
    {FindingKind::Duplicate, "duplicate", "The same bytes as an earlier file",
     "The file holds the same bytes as a file before it in path order below the same checked folder, a "
     "candidate for a link. The detail is the earlier file.",
     true},
    {FindingKind::UnlistedFolder, "unlisted-folder", "A folder of icons that index.theme does not list",
     "The folder directly holds .png, .svg or .xpm files, but neither Directories nor ScaledDirectories "
     "of the theme's index.theme lists it, so icon lookup never sees them. The detail is the index.theme.",
     false},
    {FindingKind::IndexError, "index-error", "A line, entry or key of index.theme that lookup cannot take",
     "GLib's key-file parser rejects a line, so GTK drops the whole theme; or index.theme lacks its [Icon "
     "Theme] group or Directories, lists an entry twice or without a group, has a number that is not a "
     "positive integer, a Size outside MinSize to MaxSize, an unknown Type, or a size that the folder's name "
     "contradicts. The detail names the line, entry or key.",
     false},
    {FindingKind::InheritsMissing, "inherits-missing", "A parent theme that no icon folder holds",
     "A theme named in Inherits is in none of the folders lookup reads, or the parents lead back to the "
     "theme. The detail is the parent's name or the loop.",
     false},
    {FindingKind::StaleCache, "stale-cache", "An icon-theme.cache older than a folder it covers",
     "The cache is older than the theme's folder, so lookup ignores it, or older than a folder it lists, "
     "which GTK still takes from the cache, so that it does not show the files added there since. The "
     "detail is the newer folder and which case.",
     true},
    {FindingKind::BadName, "bad-name", "A file name that lookup or the cache generator cannot take",
     "The name has a space or a byte outside printable ASCII, which gtk-update-icon-cache cannot take: "
     "one such name and it writes no cache for the whole theme; or its extension is in upper case, "
     "which lookup never asks for. The detail says which.",
     true},
    {FindingKind::Shadowed, "shadowed", "An icon that no toolkit's lookup returns",
     "Another file of the same icon name comes first, so none of GTK 2, GTK 3, GTK 4, Qt 5 and Qt 6 "
     "returns this one at its folder's Size and Scale. The detail names the file each returns.",
     true},
    {FindingKind::Clash, "clash", "A file that some toolkits return and others do not",
     "At its folder's Size and Scale, some of GTK 2, GTK 3, GTK 4, Qt 5 and Qt 6 return this file and "
     "others another one, so the icon differs from one toolkit to another. The detail names the file each "
     "returns.",
     true},
    {FindingKind::RasterInScalable, "raster-in-scalable", "PNG files in a folder of Type=Scalable",
     "A Scalable folder is meant for vector pictures; its PNG files are scaled to every size asked for. "
     "The path is the folder, the detail the number of its PNG files.",
     true},
    {FindingKind::NotSvg, "not-svg", "An SVG name on a file without SVG markup",
     "The name ends in .svg but the bytes are no SVG markup: a PNG file, an empty file, other text or a "
     "link saved as a text file. The detail says which.",
     false},
    {FindingKind::EmbeddedRaster, "embedded-raster", "An SVG file whose <image> holds a bitmap",
     "An <image> of the SVG file holds a PNG or JPEG picture in a data: URL, or links to a bitmap file, so "
     "the icon does not scale as a vector does. The detail gives the picture's size or the link.",
     true},
    {FindingKind::ExternalReference, "external-reference", "An SVG file that refers to another file or an address",
     "An element of the SVG file, such as a <use> of another file or an xi:include, refers to a file or an "
     "address, which is not there where the icon is installed or drawn. The detail names the element and the "
     "target.",
     false},
    {FindingKind::SlowToDraw, "slow-to-draw", "An SVG file that takes long to draw at its folder's size",
     "Loading and drawing the SVG file at the size its folder serves took more processor time than any "
     "honest icon needs, so every program that shows it waits at each redraw. The detail gives the time "
     "and the size.",
     true},
    {FindingKind::MissingName, "missing-name", "A name of the freedesktop.org icon naming standard that the theme and its parents lack",
     "Neither the theme nor the themes lookup searches after it (its Inherits, then hicolor) hold the name, "
     "so an application asking for it gets no icon. The detail is the name's context in the standard "
     "and the themes searched.",
     true},
    {FindingKind::RemovedName, "removed-name", "A name the old tree holds that the new one and its parents lack",
     "The old release or variant holds the name and the new one holds it nowhere, nor do the themes it "
     "inherits from, so an application asking for it gets no icon. The detail is the context and the sizes "
     "the old tree had.",
     false},
    {FindingKind::RemovedSize, "removed-size", "A size of a name that the old tree holds and the new one does not",
     "The new tree still holds the name, but not at these sizes, where the toolkits scale another picture "
     "of it. The detail is the context, the sizes removed and those the new tree has.",
     true},
    {FindingKind::AddedName, "added-name", "A name the new tree holds that the old one and its parents lack",
     "Asked for with --added: the new release or variant holds a name the old one did not. The detail is "
     "the context and the sizes the new tree has.",
     true},
    {FindingKind::Unreadable, "unreadable", "A file or folder the audit cannot open or list",
     "The audit could not open or list the file or folder, so it was not checked. The detail is the "
     "system's reason.",
     false},
};

constexpr bool RowsInKindOrder()
{
    for (int i = 0; i < FindingKindCount; ++i)
        if (static_cast<int>(KindTexts[i].Kind) != i)
            return false;
    return true;
}
static_assert(sizeof KindTexts / sizeof KindTexts[0] == FindingKindCount, "one row per kind");
static_assert(RowsInKindOrder(), "the rows in the order of FindingKind");

} // namespace

const FindingKindText& TextOfKind(FindingKind kind)
{
    return KindTexts[static_cast<int>(kind)];
}

const char* FindingKindName(FindingKind kind)
{
    return TextOfKind(kind).Name;
}

void SortFindings(CheckFindings& findings)
{
    std::stable_sort(findings.begin(), findings.end(), [](const CheckFinding& a, const CheckFinding& b) {
        // std::string compares as unsigned bytes (char_traits<char>::compare is memcmp)
        int byPath = a.Path.compare(b.Path);
        if (byPath != 0)
            return byPath < 0;
        return strcmp(FindingKindName(a.Kind), FindingKindName(b.Kind)) < 0;
    });
}

std::string FindingLine(const CheckFinding& finding)
{
    return std::string(FindingKindName(finding.Kind)) + '\t' + EscapeBytes(finding.Path) + '\t' +
           EscapeBytes(FindingDetail(finding));
}

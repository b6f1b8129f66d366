// What the theme audit finds: one record per problem of one file, and its output line.
#include "audit/core/check_findings.h"

#include "audit/core/path_escape.h"

#include <algorithm>
#include <cstring>

const char* FindingKindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::DanglingLink: return "dangling-link";
    case FindingKind::LinkLoop: return "link-loop";
    case FindingKind::LinkOutside: return "link-outside";
    case FindingKind::SpecialFile: return "special-file";
    case FindingKind::NotPng: return "not-png";
    case FindingKind::Damaged: return "damaged";
    case FindingKind::TooLarge: return "too-large";
    case FindingKind::SizeMismatch: return "size-mismatch";
    case FindingKind::Duplicate: return "duplicate";
    case FindingKind::UnlistedFolder: return "unlisted-folder";
    case FindingKind::IndexError: return "index-error";
    case FindingKind::InheritsMissing: return "inherits-missing";
    case FindingKind::StaleCache: return "stale-cache";
    case FindingKind::BadName: return "bad-name";
    case FindingKind::Shadowed: return "shadowed";
    case FindingKind::Clash: return "clash";
    case FindingKind::RasterInScalable: return "raster-in-scalable";
    case FindingKind::NotSvg: return "not-svg";
    case FindingKind::EmbeddedRaster: return "embedded-raster";
    case FindingKind::ExternalReference: return "external-reference";
    case FindingKind::Unreadable: return "unreadable";
    }
    return "unknown";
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
           EscapeBytes(finding.Detail);
}

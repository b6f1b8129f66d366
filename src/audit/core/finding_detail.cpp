// The words of a finding's fields: the detail of its report line, and the pieces of it that
// the other reports and the tooltips share.
#include "audit/core/finding_detail.h"

#include "audit/core/size_folder_rule.h"
#include "audit/core/toolkit_lookup.h"

namespace {

const char LinkNote[] = ", through the link to ";

std::string SideText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string SidesDetail(const PictureSides& sides, FindingKind kind)
{
    std::string picture = SideText(sides.Width, sides.Height);
    if (kind == FindingKind::TooLarge)
        return picture;
    std::string expected = SidesText(SideRange{sides.Low, sides.High, 0});
    if (sides.Drawn)
        return "drawn for " + picture + ", in a " + expected + " folder";
    return picture + (sides.NotSquare ? ", not square" : "") + ", expected " + expected;
}

// "GTK 2, GTK 4: a/x.png; GTK 3: b/x.png", or with " take " for the folders of a clash.
std::string ReturnedText(const ReturnedSpan& span, const char* between)
{
    std::string text;
    for (const ReturnedGroup& group : ReturnedGroupsOf(span)) {
        text += text.empty() ? "" : "; ";
        for (size_t i = 0; i < group.Toolkits.size(); ++i)
            text += (i == 0 ? "" : ", ") + group.Toolkits[i];
        bool one = group.Toolkits.size() == 1 && std::string(between) == " take ";
        text += (one ? " takes " : between) + group.Path;
    }
    return text;
}

std::string SpansText(const std::vector<ReturnedSpan>& spans, const char* between)
{
    std::string text;
    for (const ReturnedSpan& span : spans)
        text += (text.empty() ? "" : " | ") + SpanSizesText(span) + ": " + ReturnedText(span, between);
    return text;
}

std::string AnswersDetail(const CheckFinding& finding)
{
    if (!finding.Answers)
        return finding.Detail;
    const ToolkitAnswers& answers = *finding.Answers;
    if (answers.Folders.empty())
        return SpansText(answers.Spans, ": ");
    return SpansText(answers.Spans, " take ") + "; " + IconNamesText(answers.Names);
}

std::string RangeText(long long from, long long to)
{
    return std::to_string(from) + (from == to ? "" : " to " + std::to_string(to));
}

} // namespace

std::vector<ReturnedGroup> ReturnedGroupsOf(const ReturnedSpan& span)
{
    std::vector<ReturnedGroup> groups;
    std::vector<bool> done(AnsweringToolkits, false);
    for (int t = 0; t < AnsweringToolkits; ++t) {
        if (done[t] || span.Returned[t].empty())
            continue;
        ReturnedGroup group{{}, span.Returned[t]};
        for (int u = t; u < AnsweringToolkits; ++u)
            if (span.Returned[u] == span.Returned[t]) {
                group.Toolkits.push_back(ToolkitName(static_cast<Toolkit>(u)));
                done[u] = true;
            }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::string SpanSizesText(const ReturnedSpan& span)
{
    return "at " + RangeText(span.FromSize, span.ToSize) + " (scale " + RangeText(span.FromScale, span.ToScale) + ")";
}

std::string IconNamesText(const std::vector<std::string>& names)
{
    const size_t shown = 5;
    std::string text = std::to_string(names.size()) + (names.size() == 1 ? " icon: " : " icons: ");
    for (size_t i = 0; i < names.size() && i < shown; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > shown)
        text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

std::string FindingDetail(const CheckFinding& finding)
{
    std::string detail;
    if (finding.Sides.Known)
        detail = SidesDetail(finding.Sides, finding.Kind);
    else if (finding.Kind == FindingKind::Shadowed || finding.Kind == FindingKind::Clash)
        detail = AnswersDetail(finding);
    else
        detail = finding.Detail;
    return finding.LinkTarget.empty() ? detail : detail + LinkNote + finding.LinkTarget;
}

std::string FindingMessage(const CheckFinding& finding)
{
    std::string detail = FindingDetail(finding);
    switch (finding.Kind) {
    case FindingKind::Shadowed:
        return "No toolkit shows this file at any size or scale: " + detail;
    case FindingKind::Clash:
        return "The toolkits show other pictures for the same icons: " + detail;
    case FindingKind::UnlistedFolder:
        return "Folder not listed in " + detail;
    case FindingKind::Duplicate:
        return "Same bytes as " + detail;
    case FindingKind::RasterInScalable:
        return "PNG pictures in a folder that index.theme declares Scalable: " + detail;
    default:
        break;
    }
    return std::string(TextOfKind(finding.Kind).Summary) + (detail.empty() ? "" : ": " + detail);
}

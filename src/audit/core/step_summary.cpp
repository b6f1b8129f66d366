// The Markdown summary of a report that a GitHub Actions step shows on its page: the counts
// by kind and by theme, and the first findings of each kind, within GitHub's size cap.
#include "audit/core/step_summary.h"

#include "audit/core/finding_detail.h"
#include "audit/core/path_escape.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace {

constexpr size_t FindingsShown = 10;

// Every ASCII punctuation mark escaped, so that no byte of a path or detail is read as
// Markdown; control bytes are escaped already.
std::string MarkdownText(const std::string& text)
{
    std::string out;
    for (char c : EscapeBytes(text)) {
        if (c > 0x20 && c < 0x7F && strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c))
            out += '\\';
        out += c;
    }
    return out;
}

// The theme a path lies in: its first folder below the given folder it lies in, or that
// folder's own name for a file directly in it.
std::string ThemeOf(const std::string& path, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string rest = path.substr(prefix.size());
        size_t slash = rest.find('/');
        if (slash != std::string::npos)
            return rest.substr(0, slash);
        std::string own = prefix.substr(0, prefix.size() - 1);
        return own.substr(own.rfind('/') + 1);
    }
    return "";
}

std::string CountsText(const CheckFindings& findings, const std::vector<std::string>& folders)
{
    size_t counts[FindingKindCount] = {};
    std::map<std::string, size_t> byTheme;
    for (const CheckFinding& finding : findings) {
        ++counts[static_cast<int>(finding.Kind)];
        ++byTheme[ThemeOf(finding.Path, folders)];
    }
    std::string text = "## glimmerbox --check\n\n" + std::to_string(findings.size()) +
                       (findings.size() == 1 ? " problem" : " problems") + ".\n\n| Kind | Level | Problems |\n|---|---|---:|\n";
    for (int k = 0; k < FindingKindCount; ++k)
        if (counts[k] > 0) {
            const FindingKindText& kind = TextOfKind(static_cast<FindingKind>(k));
            text += std::string("| ") + kind.Name + " | " + (kind.Advisory ? "warning" : "error") + " | " +
                    std::to_string(counts[k]) + " |\n";
        }
    text += "\n| Theme | Problems |\n|---|---:|\n";
    for (const auto& theme : byTheme)
        text += "| " + (theme.first.empty() ? std::string("(other)") : MarkdownText(theme.first)) + " | " +
                std::to_string(theme.second) + " |\n";
    return text;
}

} // namespace

std::string StepSummaryText(const CheckFindings& findings, const std::vector<std::string>& folders, size_t room)
{
    std::string text = CountsText(findings, folders);
    if (text.size() > room)
        return "";
    for (int k = 0; k < FindingKindCount; ++k) {
        std::string part;
        size_t shown = 0, count = 0;
        for (const CheckFinding& finding : findings) {
            if (static_cast<int>(finding.Kind) != k)
                continue;
            ++count;
            std::string item = "- " + MarkdownText(finding.Path) + ": " + MarkdownText(FindingMessage(finding)) + "\n";
            if (shown < FindingsShown && text.size() + part.size() + item.size() + 64 <= room) {
                part += item;
                ++shown;
            }
        }
        if (count == 0)
            continue;
        std::string head = std::string("\n### ") + FindingKindName(static_cast<FindingKind>(k)) + "\n\n";
        std::string more = count > shown ? "- and " + std::to_string(count - shown) + " more\n" : "";
        if (text.size() + head.size() + part.size() + more.size() > room)
            break;
        text += head + part + more;
    }
    return text;
}

bool AppendStepSummary(const std::string& path, const CheckFindings& findings, const std::vector<std::string>& folders)
{
    struct stat st;
    size_t used = stat(path.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    if (used + 1 >= StepSummaryCap)
        return true;
    std::string text = StepSummaryText(findings, folders, StepSummaryCap - 1 - used);
    if (text.empty())
        return true;
    FILE* file = fopen(path.c_str(), "ab");
    if (!file)
        return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

// The audit's findings in the formats of CI hosts: text lines, JSON lines, GitHub's workflow
// commands and one SARIF 2.1.0 log.
#include "audit/core/report_formats.h"

#include "audit/core/audit_root.h"
#include "audit/core/finding_detail.h"
#include "audit/core/path_escape.h"
#include "audit/core/toolkit_lookup.h"

#include <cstring>
#include <unordered_map>

namespace {

struct FormatName {
    ReportFormat Format;
    const char* Name;
};
const FormatName FormatNames[] = {
    {ReportFormat::Text, "text"},
    {ReportFormat::Json, "json"},
    {ReportFormat::Github, "github"},
    {ReportFormat::Sarif, "sarif"},
};

void AppendHex(std::string& out, char prefix, unsigned char byte)
{
    static const char Digits[] = "0123456789ABCDEF";
    out += prefix;
    out += Digits[byte >> 4];
    out += Digits[byte & 15];
}

// text with each byte of escaped written as %HH
std::string PercentEscaped(const std::string& text, const char* escaped)
{
    std::string out;
    for (char c : text) {
        if (c != '\0' && strchr(escaped, c))
            AppendHex(out, '%', static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

bool Write(const std::string& text, FILE* out)
{
    return fwrite(text.data(), 1, text.size(), out) == text.size();
}

const char* LevelOf(FindingKind kind)
{
    return TextOfKind(kind).Advisory ? "warning" : "error";
}

std::string JsonPath(const std::string& path)
{
    return path.empty() ? "null" : JsonString(EscapeBytes(path));
}

// A clash's files and its icons, one for each name and range of sizes of one scale.
std::string ClashJson(const CheckFinding& finding)
{
    if (finding.Kind != FindingKind::Clash || !finding.Answers || finding.Answers->Folders.empty())
        return "";
    const ToolkitAnswers& answers = *finding.Answers;
    std::string files, icons;
    for (const std::string& file : answers.Files)
        files += (files.empty() ? "" : ", ") + JsonPath(file);
    for (const ClashIcon& icon : answers.Icons) {
        std::string returned;
        for (int t = 0; t < AnsweringToolkits; ++t)
            returned += std::string(t == 0 ? "" : ", ") + JsonString(ToolkitName(static_cast<Toolkit>(t))) + ": " +
                        (icon.Returned[t] == NoFile ? "null" : JsonPath(answers.Files[icon.Returned[t]]));
        icons += std::string(icons.empty() ? "" : ", ") + "{\"name\": " + JsonString(EscapeBytes(answers.Names[icon.Name])) +
                 ", \"size\": " + std::to_string(icon.FromSize) + ", \"up_to\": " + std::to_string(icon.ToSize) +
                 ", \"scale\": " + std::to_string(icon.Scale) + ", \"returned\": {" + returned + "}}";
    }
    return ", \"files\": [" + files + "], \"icons\": [" + icons + "]";
}

std::string JsonLine(const CheckFinding& finding)
{
    return "{\"kind\": " + JsonString(FindingKindName(finding.Kind)) + ", \"path\": " +
           JsonString(EscapeBytes(finding.Path)) + ", \"detail\": " + JsonString(EscapeBytes(FindingDetail(finding))) +
           ClashJson(finding) + "}";
}

// file= names the file itself, for GitHub to find it in the checkout; where its bytes
// read otherwise than they are (a control character, a byte that is not UTF-8), the message
// begins with the path's escaped form.
std::string GithubLine(const CheckFinding& finding)
{
    std::string readable = EscapeBytes(finding.Path);
    std::string message = (readable == finding.Path ? "" : readable + ": ") + EscapeBytes(FindingDetail(finding));
    return std::string("::") + LevelOf(finding.Kind) + " file=" + GithubProperty(finding.Path) +
           ",title=" + GithubProperty(FindingKindName(finding.Kind)) + "::" + GithubData(message);
}

// GitHub shows this many annotations of each level in a step, and the first of them: the
// errors come first, and one notice says how many of each were not shown.
constexpr size_t GithubShownPerLevel = 10;

std::string GithubNotice(size_t errors, size_t warnings)
{
    auto past = [](size_t count, const char* level) {
        return std::to_string(count - GithubShownPerLevel) + " of the " + std::to_string(count) + " " + level;
    };
    std::string unshown;
    if (errors > GithubShownPerLevel)
        unshown = past(errors, "errors");
    if (warnings > GithubShownPerLevel)
        unshown += (unshown.empty() ? "" : " and ") + past(warnings, "warnings");
    if (unshown.empty())
        return "";
    return "::notice title=glimmerbox::" + unshown +
           " are not annotated, since GitHub shows 10 of each level in a step: the step's log lists every one, "
           "and --format=text or --format=sarif writes them to a file\n";
}

bool WriteGithub(const CheckFindings& findings, FILE* out)
{
    size_t errors = 0, warnings = 0;
    for (bool advisory : {false, true})
        for (const CheckFinding& finding : findings) {
            if (TextOfKind(finding.Kind).Advisory != advisory)
                continue;
            ++(advisory ? warnings : errors);
            if (!Write(GithubLine(finding) + '\n', out))
                return false;
        }
    return Write(GithubNotice(errors, warnings), out);
}

bool WriteLines(const CheckFindings& findings, ReportFormat format, FILE* out)
{
    if (format == ReportFormat::Github)
        return WriteGithub(findings, out);
    for (const CheckFinding& finding : findings) {
        std::string line = format == ReportFormat::Json ? JsonLine(finding) : FindingLine(finding);
        if (!Write(line + '\n', out))
            return false;
    }
    return true;
}

// A folder given to the audit as a SARIF log places it: the folder as spelled, its own
// name and the base id of its parent.
struct FolderBase {
    std::string Spelled;
    std::string OwnName;
    std::string BaseId;
};

struct SarifBases {
    std::vector<FolderBase> Folders;
    std::vector<std::pair<std::string, std::string>> Parents;   // base id, file URI
};

SarifBases BasesOf(const std::vector<std::string>& folders)
{
    SarifBases bases;
    std::unordered_map<std::string, std::string> ids;   // by the parent's URI
    for (const std::string& folder : folders) {
        std::string absolute = AuditRoot(folder).Absolute;
        size_t slash = absolute.rfind('/');
        std::string parent = slash == std::string::npos ? "" : absolute.substr(0, slash + 1);
        std::string uri = "file://" + UriPath(parent.empty() ? "/" : parent);
        auto known = ids.emplace(uri, "PARENT" + std::to_string(bases.Parents.size() + 1));
        const std::string& id = known.first->second;
        if (known.second)
            bases.Parents.emplace_back(id, uri);
        std::string ownName = slash == std::string::npos ? absolute : absolute.substr(slash + 1);
        bases.Folders.push_back(FolderBase{folder, ownName, id});
    }
    return bases;
}

bool StartsWithFolder(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return folder.back() == '/' || path.size() == folder.size() || path[folder.size()] == '/';
}

// The location of a path: below the parent of the outermost folder that it lies in as
// spelled (the one the audit reports it under), else the path alone.
std::string ArtifactLocation(const std::string& path, const SarifBases& bases)
{
    const FolderBase* in = nullptr;
    for (const FolderBase& folder : bases.Folders)
        if (StartsWithFolder(path, folder.Spelled) && (!in || folder.Spelled.size() < in->Spelled.size()))
            in = &folder;
    if (!in)
        return "{\"uri\": " + JsonString(UriPath(path)) + "}";
    size_t below = in->Spelled.size();
    while (below < path.size() && path[below] == '/')
        ++below;
    std::string relative = in->OwnName;
    if (below < path.size())
        relative += (relative.empty() ? "" : "/") + path.substr(below);
    return "{\"uri\": " + JsonString(UriPath(relative)) + ", \"uriBaseId\": " + JsonString(in->BaseId) + "}";
}

std::string SarifRules()
{
    std::string rules;
    for (int i = 0; i < FindingKindCount; ++i) {
        const FindingKindText& kind = TextOfKind(static_cast<FindingKind>(i));
        rules += std::string(i == 0 ? "" : ",\n") + "        {\"id\": " + JsonString(kind.Name) +
                 ", \"shortDescription\": {\"text\": " + JsonString(kind.Summary) +
                 "}, \"fullDescription\": {\"text\": " + JsonString(kind.Description) +
                 "}, \"defaultConfiguration\": {\"level\": \"" + LevelOf(kind.Kind) + "\"}}";
    }
    return rules;
}

std::string SarifStart(const ReportRun& run, const SarifBases& bases)
{
    std::string parents;
    for (const auto& parent : bases.Parents)
        parents += std::string(parents.empty() ? "" : ", ") + JsonString(parent.first) + ": {\"uri\": " +
                   JsonString(parent.second) + "}";
    return "{\n"
           "  \"$schema\": \"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json\",\n"
           "  \"version\": \"2.1.0\",\n"
           "  \"runs\": [{\n"
           "    \"tool\": {\"driver\": {\n"
           "      \"name\": \"glimmerbox\", \"version\": " + JsonString(run.ToolVersion) +
           ", \"informationUri\": " + JsonString(run.ToolWebsite) + ",\n"
           "      \"rules\": [\n" + SarifRules() + "\n      ]\n"
           "    }},\n"
           "    \"originalUriBaseIds\": {" + parents + "},\n"
           "    \"results\": [";
}

// The files of a clash beside its first folder.
std::string RelatedLocations(const CheckFinding& finding, const SarifBases& bases)
{
    if (finding.Kind != FindingKind::Clash || !finding.Answers || finding.Answers->Files.empty())
        return "";
    std::string related;
    int id = 0;
    for (const std::string& file : finding.Answers->Files)
        related += std::string(related.empty() ? "" : ", ") + "{\"id\": " + std::to_string(++id) +
                   ", \"physicalLocation\": {\"artifactLocation\": " + ArtifactLocation(file, bases) + "}}";
    return ", \"relatedLocations\": [" + related + "]";
}

std::string SarifResult(const CheckFinding& finding, const SarifBases& bases)
{
    return "\n      {\"ruleId\": " + JsonString(FindingKindName(finding.Kind)) +
           ", \"ruleIndex\": " + std::to_string(static_cast<int>(finding.Kind)) + ", \"level\": \"" +
           LevelOf(finding.Kind) + "\", \"message\": {\"text\": " + JsonString(EscapeBytes(FindingMessage(finding))) +
           "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": " +
           ArtifactLocation(finding.Path, bases) + "}}]" + RelatedLocations(finding, bases) + "}";
}

bool WriteSarif(const CheckFindings& findings, const ReportRun& run, FILE* out)
{
    SarifBases bases = BasesOf(run.Folders);
    if (!Write(SarifStart(run, bases), out))
        return false;
    for (size_t i = 0; i < findings.size(); ++i)
        if (!Write((i == 0 ? "" : ",") + SarifResult(findings[i], bases), out))
            return false;
    return Write(std::string(findings.empty() ? "" : "\n    ") + "]\n  }]\n}\n", out);
}

} // namespace

bool ReadReportFormat(const std::string& name, ReportFormat& format)
{
    for (const FormatName& known : FormatNames)
        if (name == known.Name) {
            format = known.Format;
            return true;
        }
    return false;
}

std::string ReportFormatNames()
{
    std::string names;
    for (const FormatName& known : FormatNames)
        names += (names.empty() ? "" : ", ") + std::string(known.Name);
    return names;
}

bool WriteReport(const CheckFindings& findings, ReportFormat format, const ReportRun& run, FILE* out)
{
    bool written = format == ReportFormat::Sarif ? WriteSarif(findings, run, out) : WriteLines(findings, format, out);
    return fflush(out) == 0 && written;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string GithubData(const std::string& text)
{
    return PercentEscaped(text, "%\r\n");
}

std::string GithubProperty(const std::string& text)
{
    return PercentEscaped(text, "%\r\n:,");
}

std::string UriPath(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || (byte != '\0' && strchr("-._~/", byte));
        if (unreserved)
            out += c;
        else
            AppendHex(out, '%', byte);
    }
    return out;
}

// The clashes of a theme, one finding per cause: a set of folders where, for some names at
// some sizes, the toolkits return files of other bytes.
#include "audit/core/clash_causes.h"

#include "audit/core/duplicates.h"
#include "scan/core/work_pool.h"

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

std::string PathOf(const ClashFile* file)
{
    return file ? *file->FolderPath + *file->FileName : std::string();
}

// A file by where it is held: the same file under two names of a theme is read once.
using FileKey = std::pair<const std::string*, const std::string*>;

struct FileKeyHash {
    size_t operator()(const FileKey& key) const
    {
        return std::hash<const std::string*>()(key.first) ^ (std::hash<const std::string*>()(key.second) * 31);
    }
};

struct Content {
    bool Read = false;
    off_t Size = 0;
    uint64_t Hash = 0;
};

Content ContentOf(const std::string& path)
{
    Content content;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= DuplicateSizeLimit &&
        HashOpenFile(fd, st.st_size, content.Hash)) {
        content.Read = true;
        content.Size = st.st_size;
    }
    if (fd >= 0)
        close(fd);
    return content;
}

bool SameBytes(const Content& a, const Content& b)
{
    return a.Read && b.Read && a.Size == b.Size && a.Hash == b.Hash;
}

const ClashFile* ReturnedFile(const std::vector<ClashName>& names, const ClashInstance& instance, int toolkit)
{
    uint16_t at = instance.Returned[toolkit];
    return at == NoneReturned ? nullptr : &names[instance.Name].Files[at];
}

// Which toolkit takes which folder: the span's folders, by name below the theme.
ReturnedSpan TakenSpan(const AuditTheme& theme, const ClashName& name, const ClashInstance& instance)
{
    ReturnedSpan span{instance.FromSize, instance.ToSize, instance.Scale, instance.Scale, {}};
    for (int t = 0; t < AnsweringToolkits; ++t)
        if (instance.Returned[t] != NoneReturned)
            span.Returned[t] = theme.Rules.Folders[name.Files[instance.Returned[t]].Folder].Name;
    return span;
}

bool AnswerBefore(const ReturnedSpan& a, const ReturnedSpan& b)
{
    return std::lexicographical_compare(a.Returned, a.Returned + AnsweringToolkits, b.Returned,
                                        b.Returned + AnsweringToolkits);
}

bool SameAnswer(const ReturnedSpan& a, const ReturnedSpan& b)
{
    return std::equal(a.Returned, a.Returned + AnsweringToolkits, b.Returned);
}

// The ranges of sizes of one answer at one scale, overlapping or touching, as one.
std::vector<ReturnedSpan> JoinedSizes(std::vector<ReturnedSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](const ReturnedSpan& a, const ReturnedSpan& b) {
        if (!SameAnswer(a, b))
            return AnswerBefore(a, b);
        return a.FromScale != b.FromScale ? a.FromScale < b.FromScale : a.FromSize < b.FromSize;
    });
    std::vector<ReturnedSpan> joined;
    for (const ReturnedSpan& span : spans) {
        if (!joined.empty() && joined.back().FromScale == span.FromScale && SameAnswer(joined.back(), span) &&
            span.FromSize <= joined.back().ToSize + 1) {
            joined.back().ToSize = std::max(joined.back().ToSize, span.ToSize);
            continue;
        }
        joined.push_back(span);
    }
    return joined;
}

struct Cause {
    int Theme;
    std::vector<size_t> Folders;   // in listed order
    std::vector<const ClashInstance*> Instances;
};

// The first folder of the cause that the walk holds, as it spells it; else the first one.
std::string PathOfCause(const AuditTheme& theme, const Cause& cause)
{
    for (size_t folder : cause.Folders) {
        std::string walked = WalkedPathOf(theme, theme.Rules.Folders[folder]);
        if (!walked.empty())
            return walked.substr(0, walked.size() - 1);
    }
    return theme.Folder + theme.Rules.Folders[cause.Folders.front()].Name;
}

template <typename Key>
size_t IndexIn(const std::vector<Key>& sorted, const Key& key)
{
    return static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), key) - sorted.begin());
}

CheckFinding CauseFinding(const ThemeLayout& layout, const std::vector<ClashName>& names, const Cause& cause)
{
    const AuditTheme& theme = layout.Themes[static_cast<size_t>(cause.Theme)];
    auto answers = std::make_shared<ToolkitAnswers>();
    std::set<std::string> iconNames, files;
    std::vector<ReturnedSpan> taken;
    for (size_t folder : cause.Folders)
        answers->Folders.push_back(theme.Rules.Folders[folder].Name);
    for (const ClashInstance* instance : cause.Instances) {
        iconNames.emplace(names[instance->Name].Name);
        for (int t = 0; t < AnsweringToolkits; ++t)
            if (const ClashFile* file = ReturnedFile(names, *instance, t))
                files.insert(PathOf(file));
        taken.push_back(TakenSpan(theme, names[instance->Name], *instance));
    }
    answers->Names.assign(iconNames.begin(), iconNames.end());
    answers->Files.assign(files.begin(), files.end());
    answers->Icons.reserve(cause.Instances.size());
    for (const ClashInstance* instance : cause.Instances) {
        ClashIcon icon{static_cast<uint32_t>(IndexIn(answers->Names, std::string(names[instance->Name].Name))),
                       instance->FromSize, instance->ToSize, instance->Scale, {}};
        for (int t = 0; t < AnsweringToolkits; ++t) {
            const ClashFile* file = ReturnedFile(names, *instance, t);
            icon.Returned[t] = file ? static_cast<uint32_t>(IndexIn(answers->Files, PathOf(file))) : NoFile;
        }
        answers->Icons.push_back(icon);
    }
    std::sort(answers->Icons.begin(), answers->Icons.end(), [](const ClashIcon& a, const ClashIcon& b) {
        if (a.Name != b.Name)
            return a.Name < b.Name;
        return a.Scale != b.Scale ? a.Scale < b.Scale : a.FromSize < b.FromSize;
    });
    answers->Spans = JoinedScales(JoinedSizes(std::move(taken)));
    CheckFinding finding(PathOfCause(theme, cause), FindingKind::Clash);
    finding.Answers = std::move(answers);
    return finding;
}

} // namespace

void DropEqualBytes(const std::vector<ClashName>& names, std::vector<ClashInstance>& instances)
{
    std::unordered_map<FileKey, size_t, FileKeyHash> index;
    std::vector<const ClashFile*> files;
    for (const ClashInstance& instance : instances)
        for (int t = 0; t < AnsweringToolkits; ++t) {
            const ClashFile* file = ReturnedFile(names, instance, t);
            if (file && index.emplace(FileKey{file->FolderPath, file->FileName}, files.size()).second)
                files.push_back(file);
        }
    instances.erase(std::remove_if(instances.begin(), instances.end(),
                                   [&](const ClashInstance& instance) {
                                       for (int t = 0; t < AnsweringToolkits; ++t)
                                           if (instance.Returned[t] != NoneReturned &&
                                               names[instance.Name].Files[instance.Returned[t]].Walked)
                                               return false;
                                       return true;
                                   }),
                    instances.end());
    std::vector<Content> contents(files.size());
    RunOnWorkers(files.size(), 0, [&](size_t i) { contents[i] = ContentOf(PathOf(files[i])); });
    instances.erase(std::remove_if(instances.begin(), instances.end(),
                                   [&](const ClashInstance& instance) {
                                       const Content* first = nullptr;
                                       for (int t = 0; t < AnsweringToolkits; ++t) {
                                           const ClashFile* file = ReturnedFile(names, instance, t);
                                           if (!file)
                                               continue;
                                           const Content& content = contents[index[FileKey{file->FolderPath, file->FileName}]];
                                           if (!first)
                                               first = &content;
                                           else if (!SameBytes(*first, content))
                                               return false;
                                       }
                                       return true;
                                   }),
                    instances.end());
}

void AddClashCauses(const ThemeLayout& layout, const std::vector<ClashName>& names,
                    const std::vector<ClashInstance>& instances, CheckFindings& findings)
{
    std::map<std::pair<int, std::vector<size_t>>, Cause> causes;
    for (const ClashInstance& instance : instances) {
        const ClashName& name = names[instance.Name];
        std::vector<size_t> folders;
        for (int t = 0; t < AnsweringToolkits; ++t)
            if (instance.Returned[t] != NoneReturned)
                folders.push_back(name.Files[instance.Returned[t]].Folder);
        std::sort(folders.begin(), folders.end());
        folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
        Cause& cause = causes[{name.Theme, folders}];
        cause.Theme = name.Theme;
        cause.Folders = folders;
        cause.Instances.push_back(&instance);
    }
    for (const auto& cause : causes)
        findings.push_back(CauseFinding(layout, names, cause.second));
}

std::vector<ReturnedSpan> JoinedScales(std::vector<ReturnedSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](const ReturnedSpan& a, const ReturnedSpan& b) {
        if (a.FromSize != b.FromSize)
            return a.FromSize < b.FromSize;
        return a.ToSize != b.ToSize ? a.ToSize < b.ToSize : a.FromScale < b.FromScale;
    });
    std::vector<ReturnedSpan> joined;
    for (const ReturnedSpan& span : spans) {
        bool joins = false;
        for (size_t i = joined.size(); i-- > 0 && !joins;) {
            ReturnedSpan& before = joined[i];
            if (before.FromSize != span.FromSize || before.ToSize != span.ToSize)
                break;
            joins = before.ToScale + 1 == span.FromScale &&
                    std::equal(span.Returned + 1, span.Returned + AnsweringToolkits, before.Returned + 1);
            if (joins)
                before.ToScale = span.ToScale;
        }
        if (!joins)
            joined.push_back(span);
    }
    std::stable_sort(joined.begin(), joined.end(), [](const ReturnedSpan& a, const ReturnedSpan& b) {
        return a.FromScale != b.FromScale ? a.FromScale < b.FromScale : a.FromSize < b.FromSize;
    });
    return joined;
}

// A baseline: the findings of an earlier text report, left out of the next one, so that a
// CI job fails on new findings only.
#include "audit/core/baseline_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

bool ReadBaselineFile(const std::string& path, BaselineLines& lines)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    bool failed = ferror(file) != 0;
    int error = errno;
    fclose(file);
    if (failed) {
        errno = error;
        return false;
    }
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // a line of the audit never holds a CR of its own: it writes one as \r
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r')
            --length;
        lines.insert(text.substr(start, length));
        start = end + 1;
    }
    return true;
}

size_t DropBaselined(CheckFindings& findings, const BaselineLines& lines)
{
    if (lines.empty())
        return 0;
    size_t before = findings.size();
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const CheckFinding& finding) { return lines.count(FindingLine(finding)) > 0; }),
                   findings.end());
    return before - findings.size();
}

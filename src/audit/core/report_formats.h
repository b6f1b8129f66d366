// The audit's findings in the formats of CI hosts: text lines, JSON lines, GitHub's workflow
// commands and one SARIF 2.1.0 log.
#pragma once
#include "audit/core/check_findings.h"

#include <cstdio>
#include <string>
#include <vector>

enum class ReportFormat { Text, Json, Github, Sarif };

// "text", "json", "github" or "sarif"; false for any other name.
bool ReadReportFormat(const std::string& name, ReportFormat& format);
// "text, json, github, sarif"
std::string ReportFormatNames();

// What a SARIF log tells of the run beside the findings.
struct ReportRun {
    std::string ToolVersion;
    std::string ToolWebsite;
    std::vector<std::string> Folders;  // as given, in the order given
};

// Writes the findings, in their order, in format to out; false when out cannot be written.
// Every format writes paths and details as the text lines do (EscapeBytes), but for two:
// a SARIF location's URI, the path's own bytes below the parent of the folder it lies
// in, percent-encoded; and a workflow command's file=, the path's own bytes as
// GithubProperty escapes them (its message then begins with the escaped path where that
// differs).
bool WriteReport(const CheckFindings& findings, ReportFormat format, const ReportRun& run, FILE* out);

// The pieces of the formats.
// A JSON string: the quotes around text, '"' and '\' and control characters escaped.
std::string JsonString(const std::string& text);
// The message of a workflow command: '%', CR and LF as %25, %0D, %0A.
std::string GithubData(const std::string& text);
// A property's value of a workflow command: as GithubData, and ':' and ',' as %3A, %2C.
std::string GithubProperty(const std::string& text);
// A URI's path: every byte but ASCII letters, digits, "-._~" and '/' as %HH.
std::string UriPath(const std::string& bytes);

// The audit's reports in every format read back, by a reader of their own, against the text.
#pragma once
#include <string>
#include <vector>

// The audit of the folders (absolute) in every format but text, each read back by
// tests/read_report.py finding by finding against the text report and by its format's own
// rules (JSON parsed, GitHub's workflow commands and SARIF 2.1.0); the status and the
// summary line are the text report's too. Fails the test where they differ.
void ExpectEveryFormatHoldsTheText(const std::vector<std::string>& folders);

// A clash of folders in every report: its files and icons in JSON, its files as SARIF's
// related locations, the baseline matching it by its folders; GitHub's annotations, the
// errors first and a notice past those GitHub shows, and the step summary within its cap.
#include "audit/core/report_formats.h"
#include "audit/core/step_summary.h"
#include "audit/core/theme_check.h"
#include "check_run.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Fixed(const std::string& folder)
{
    return "[" + folder + "]\nSize=16\nType=Fixed\n";
}

// Folders a and b of equal keys, each with x.png of other bytes: GTK 2 and GTK 4 take a, GTK 3 and Qt b.
void MakeClash(TempTree& tree, const std::string& folders = "a,b")
{
    tree.File("theme/index.theme",
              "[Icon Theme]\nDirectories=" + folders + "\n" + Fixed("a") + Fixed("b") + Fixed("c"));
    tree.File("theme/a/x.png", MakeCheckerPng(16, 0));
    tree.File("theme/b/x.png", MakeCheckerPng(16, 1));
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

CheckOptions Format(const char* format)
{
    CheckOptions options;
    options.Format = format;
    return options;
}

TEST(ClashReport, JsonAndSarifNameItsFilesAndIcons)
{
    TempTree tree;
    MakeClash(tree);
    std::string theme = tree / "theme/";
    std::string json = Check({tree / "theme"}, Format("json")).Out;
    EXPECT_EQ(json, "{\"kind\": \"clash\", \"path\": \"" + theme + "a\", \"detail\": \"at 16 (scale 1): GTK 2, GTK 4 "
                    "take a; GTK 3, Qt 5, Qt 6 take b | at 8 (scale 2): GTK 3, Qt 5, Qt 6 take b; GTK 4 takes a; "
                    "1 icon: x\", \"files\": [\"" + theme + "a/x.png\", \"" + theme + "b/x.png\"], \"icons\": ["
                    "{\"name\": \"x\", \"size\": 16, \"up_to\": 16, \"scale\": 1, \"returned\": {\"GTK 2\": \"" +
                    theme + "a/x.png\", \"GTK 3\": \"" + theme + "b/x.png\", \"GTK 4\": \"" + theme +
                    "a/x.png\", \"Qt 5\": \"" + theme + "b/x.png\", \"Qt 6\": \"" + theme + "b/x.png\"}}, "
                    "{\"name\": \"x\", \"size\": 8, \"up_to\": 8, \"scale\": 2, \"returned\": {\"GTK 2\": null, "
                    "\"GTK 3\": \"" + theme + "b/x.png\", \"GTK 4\": \"" + theme + "a/x.png\", \"Qt 5\": \"" +
                    theme + "b/x.png\", \"Qt 6\": \"" + theme + "b/x.png\"}}]}\n");
    std::string sarif = Check({tree / "theme"}, Format("sarif")).Out;
    EXPECT_NE(sarif.find("\"message\": {\"text\": \"The toolkits show other pictures for the same icons: at 16"),
              std::string::npos);
    EXPECT_NE(sarif.find("\"relatedLocations\": [{\"id\": 1, \"physicalLocation\": {\"artifactLocation\": "
                         "{\"uri\": \"theme/a/x.png\", \"uriBaseId\": \"PARENT1\"}}}, {\"id\": 2, \"physicalLocation\": "
                         "{\"artifactLocation\": {\"uri\": \"theme/b/x.png\", \"uriBaseId\": \"PARENT1\"}}}]"),
              std::string::npos)
        << sarif;
}

// A new icon in a known clash is no new finding; a folder joining it is.
TEST(ClashReport, TheBaselineMatchesAClashByItsFolders)
{
    TempTree tree;
    MakeClash(tree);
    tree.File("baseline.txt", Check({tree / "theme"}).Out);
    tree.File("theme/a/y.png", MakeCheckerPng(16, 1));
    tree.File("theme/b/y.png", MakeCheckerPng(16, 0));
    CheckOptions options;
    options.Ignore = {"duplicate"};
    options.HasBaseline = true;
    options.Baseline = tree / "baseline.txt";
    CheckRun run = Check({tree / "theme"}, options);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Status, 0);
    MakeClash(tree, "a,b,c");
    tree.File("theme/c/x.png", MakeCheckerPng(16, 0, 0));
    run = Check({tree / "theme"}, options);
    // b's file is now shadowed, and a and c clash
    ASSERT_EQ(LinesOf(run.Out).size(), 2u) << run.Out;
    EXPECT_EQ(run.Out.compare(0, 6, "clash\t"), 0);
    EXPECT_NE(run.Out.find("take c"), std::string::npos) << run.Out;
}

// Twelve files that are no PNG (errors) and pairs of equal files (advisory duplicates).
TEST(ClashReport, GithubWritesErrorsFirstANoticeAndASummary)
{
    TempTree tree;
    for (int i = 0; i < 12; ++i) {
        tree.File("icons/" + std::to_string(i) + "-bad.png", "no picture");
        tree.File("icons/" + std::to_string(i) + "-a.png", MakeCheckerPng(16, 0, i % 10));
        tree.File("icons/" + std::to_string(i) + "-b.png", MakeCheckerPng(16, 0, i % 10));
    }
    tree.File("summary.md", std::string((1u << 20) - 4000, 'x'));
    setenv("GITHUB_STEP_SUMMARY", (tree / "summary.md").c_str(), 1);
    CheckRun run = Check({tree / "icons"}, Format("github"));
    unsetenv("GITHUB_STEP_SUMMARY");
    std::vector<std::string> lines = LinesOf(run.Out);
    ASSERT_GT(lines.size(), 20u);
    bool warned = false;
    size_t errors = 0, warnings = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        bool warning = lines[i].compare(0, 10, "::warning ") == 0;
        EXPECT_TRUE(warning || (!warned && lines[i].compare(0, 8, "::error ") == 0)) << lines[i];
        warned = warned || warning;
        ++(warning ? warnings : errors);
    }
    EXPECT_EQ(lines.back(), "::notice title=glimmerbox::" + std::to_string(errors - 10) + " of the " +
                                std::to_string(errors) + " errors and " + std::to_string(warnings - 10) + " of the " +
                                std::to_string(warnings) +
                                " warnings are not annotated, since GitHub shows 10 of each level in a step: the "
                                "step's log lists every one, and --format=text or --format=sarif writes them to a file");
    std::ifstream file(tree / "summary.md", std::ios::binary);
    std::string summary((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_LT(summary.size(), StepSummaryCap);
    EXPECT_NE(summary.find("## glimmerbox --check"), std::string::npos);
    EXPECT_NE(summary.find("| not-png | error | 12 |"), std::string::npos) << summary.substr((1u << 20) - 4000);
    EXPECT_NE(summary.find("| duplicate | warning | "), std::string::npos) << summary.substr((1u << 20) - 4000);
}

// However many findings, the summary keeps to its room: the counts first, then as many
// findings as fit.
TEST(ClashReport, TheStepSummaryKeepsToItsRoom)
{
    CheckFindings findings;
    for (int i = 0; i < 100000; ++i)
        findings.emplace_back("/t/theme/16/" + std::to_string(i) + "*.png", FindingKind::NotPng, "no PNG signature");
    std::string text = StepSummaryText(findings, {"/t"}, 4096);
    EXPECT_LE(text.size(), 4096u);
    EXPECT_NE(text.find("| not-png | error | 100000 |"), std::string::npos) << text;
    EXPECT_NE(text.find("| theme | 100000 |"), std::string::npos) << text;
    EXPECT_NE(text.find("- \\/t\\/theme\\/16\\/0\\*\\.png: "), std::string::npos) << text;
    EXPECT_EQ(StepSummaryText(findings, {"/t"}, 20), "");
}

} // namespace

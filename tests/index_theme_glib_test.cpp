// Tests of index.theme as the audit reads it against GLib's own key-file parser, which GTK
// loads it with: the fixtures of tests/data/index-themes and the installed themes' files.
#include "audit/core/finding_detail.h"
#include "audit/core/index_theme.h"
#include "audit/core/theme_check.h"
#include "index_theme_glib.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <glib.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The files of folder (pattern "" for all of them, else the name every subfolder holds).
std::vector<std::string> FilesOf(const std::string& folder, const std::string& within = "")
{
    std::vector<std::string> paths;
    DIR* listing = opendir(folder.c_str());
    while (dirent* entry = listing ? readdir(listing) : nullptr) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "/" + name + (within.empty() ? "" : "/" + within);
        if (within.empty() || access(path.c_str(), R_OK) == 0)
            paths.push_back(path);
    }
    if (listing)
        closedir(listing);
    return paths;
}

bool GLibTakes(const std::string& text)
{
    GKeyFile* file = g_key_file_new();
    bool taken = g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr);
    g_key_file_free(file);
    return taken;
}

const std::string Fixtures = std::string(GLIMMER_TESTDATA) + "/index-themes";

TEST(IndexThemeAsGLib, TakesAndRejectsWhatGLibDoesAndReadsTheSameValues)
{
    size_t taken = 0, rejected = 0;
    for (const std::string& path : FilesOf(Fixtures)) {
        std::string text = ReadWhole(path);
        EXPECT_EQ(IndexDifferenceFromGLib(text), "") << path;
        ++(GLibTakes(text) ? taken : rejected);
    }
    EXPECT_GT(taken, 10u);
    EXPECT_GT(rejected, 10u);
    // and so with every installed theme's own file
    for (const std::string& path : FilesOf("/usr/share/icons", "index.theme"))
        EXPECT_EQ(IndexDifferenceFromGLib(ReadWhole(path)), "") << path;
}

TEST(IndexThemeAsGLib, EachRejectedLineIsToldByItsNumber)
{
    using namespace std::string_literals;
    const std::string base = "[Icon Theme]\nDirectories=16\n[16]\nSize=16\n";
    struct Case { std::string text; std::vector<std::string> errors; };
    const Case cases[] = {
        {base + "this is garbage\n", {"line 5: \"this is garbage\" is not a group, a key or a comment"}},
        {"Name=T\n" + base, {"line 1: \"Name=T\" comes before the first group"}},
        {"[Icon Theme]junk\n", {"line 1: \"[Icon Theme]junk\" is not a group, a key or a comment"}},
        {base + "[]\n[a\x01]\n",
         {"line 5: [] is not a group name that GLib takes",
          "line 6: [a\x01] is not a group name that GLib takes"}},
        {base + "Name [de]=x\n=v\n",
         {"line 5: \"Name [de]\" is not a key name that GLib takes",
          "line 6: \"=v\" is not a group, a key or a comment"}},
        {"[Icon Theme]\r\nEncoding=ISO-8859-1\r\n", {"line 2: Encoding=ISO-8859-1 is not UTF-8"}},
        {"\n\n[Icon Theme]\r", {"line 3: \"[Icon Theme]\r\" is not a group, a key or a comment"}},
        {base + "x\0=y\n"s, {"line 5: \"x\" is not a group, a key or a comment"}},
        {base + std::string(500, 'z') + "\n",
         {"line 5: \"" + std::string(80, 'z') + "\"... is not a group, a key or a comment"}},
        {base + "\0 [ ] = anything\n"s + "X-Name[sr@latin]=y\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadThemeIndex(c.text).LineErrors, c.errors) << c.text;
}

// A theme whose index GLib rejects is dropped by GTK, so the audit reports its lines and
// reads its folders as those of no theme: no unlisted folder, no rule of its sizes.
TEST(IndexThemeAsGLib, TheAuditTellsEveryRejectedFileAndAppliesNoneOfItsRules)
{
    for (const std::string& path : FilesOf(Fixtures)) {
        std::string text = ReadWhole(path);
        TempTree tree;
        tree.File("theme/index.theme", text);
        tree.File("theme/16/a.png", MakePng(16, 16));
        tree.File("theme/unlisted/b.png", MakeCheckerPng(16, 1));
        CheckFindings findings;
        ASSERT_TRUE(CheckThemeFolder(tree / "theme", 2, findings));
        size_t lineErrors = 0, unlisted = 0;
        for (const CheckFinding& finding : findings) {
            lineErrors += finding.Kind == FindingKind::IndexError && FindingDetail(finding).rfind("line ", 0) == 0;
            unlisted += finding.Kind == FindingKind::UnlistedFolder;
        }
        if (GLibTakes(text)) {
            EXPECT_EQ(lineErrors, 0u) << path;
        } else {
            EXPECT_EQ(lineErrors, ReadThemeIndex(text).LineErrors.size()) << path;
            EXPECT_GT(lineErrors, 0u) << path;
            EXPECT_EQ(unlisted, 0u) << path;
            EXPECT_EQ(findings.size(), lineErrors) << path;
        }
    }
}

TEST(IndexThemeAsGLib, ALargeFileIsReadWholeOrSaysWhereItWasCut)
{
    const std::string groups = "[Icon Theme]\nDirectories=16\n[16]\nSize=16\n";
    struct Case { std::string text; std::string cut; };
    const Case cases[] = {
        // a long line before the groups once hid them all
        {"# " + std::string(5u << 20, 'x') + "\n" + groups, ""},
        {groups + "# " + std::string(IndexFileLimit, 'x') + "\n",
         "the file is " + std::to_string(groups.size() + IndexFileLimit + 3) +
             " bytes; only its first 4 lines, within 64 MiB, are checked, since a larger index file is not "
             "held whole"},
    };
    for (const Case& c : cases) {
        TempTree tree;
        tree.File("theme/index.theme", c.text);
        tree.File("theme/16/a.png", MakePng(16, 16));
        CheckFindings findings;
        ASSERT_TRUE(CheckThemeFolder(tree / "theme", 2, findings));
        std::vector<std::string> details;
        for (const CheckFinding& finding : findings)
            if (finding.Kind != FindingKind::MissingName)
                details.push_back(FindingDetail(finding));
        EXPECT_EQ(details, c.cut.empty() ? std::vector<std::string>() : std::vector<std::string>{c.cut});
    }
}

} // namespace

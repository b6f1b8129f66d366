// The name rules of the icon list: sort order, search match, link targets.
#include "scan/core/link_target.h"
#include "list/core/match_rule.h"
#include "list/core/sort_order.h"

#include <algorithm>
#include <clocale>
#include <strings.h>
#include <gtest/gtest.h>
#include <map>

namespace {

std::vector<std::string> SortedNames(std::vector<IconEntry> entries)
{
    SortIconEntries(entries);
    std::vector<std::string> names;
    for (const IconEntry& entry : entries)
        names.push_back(entry.FolderPath + entry.FileName);
    return names;
}

} // namespace

// ---- sort order

TEST(SortIconEntries, FoldsLettersAndKeepsWalkOrderForEqualNames)
{
    setlocale(LC_ALL, "C.UTF-8");
    struct Case { std::vector<IconEntry> walked; std::vector<std::string> sorted; } cases[] = {
        {{{"/", "go.png"}, {"/", "go-down.png"}}, {"/go-down.png", "/go.png"}},
        {{{"/", "a.png"}, {"/", "_x.png"}}, {"/_x.png", "/a.png"}},
        {{{"/", "9.png"}, {"/", "10.png"}}, {"/10.png", "/9.png"}},
        {{{"/b/", "Foo.png"}, {"/a/", "foo.png"}, {"/c/", "FOO.png"}}, {"/b/Foo.png", "/a/foo.png", "/c/FOO.png"}},
        {{{"/2/", "x.png"}, {"/1/", "x.png"}, {"/", "A.png"}}, {"/A.png", "/2/x.png", "/1/x.png"}},
        {{{"/", "b.png"}, {"/", "B-1.png"}, {"/", "a.png"}}, {"/a.png", "/B-1.png", "/b.png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedNames(c.walked), c.sorted);
}

// The order is strcasecmp's for any bytes, letters of either case, punctuation between the
// cases and bytes above ASCII among them, and names that are equal but for case keep the
// order they were walked in; a long list too, which is sorted in parts and merged.
TEST(SortIconEntries, OrdersAsStrcasecmpDoes)
{
    setlocale(LC_ALL, "C.UTF-8");
    const char* tricky[] = {"Zoom.png", "zoom.png", "_a.png", "[b].png", "^c.png", "`d.png", "a.png",
                            "A.png", "\xC3\xA9t\xC3\xA9.png", "\xC3\x89T\xC3\x89.png", "\xFF.png", "~.png",
                            "a b.png", "a-b.png", "ab.png", "AB.png", "a", "", "Z.png", "@.png"};
    std::vector<std::string> few(std::begin(tricky), std::end(tricky));
    // many names that differ only in case, from a few letters, in an order of their own
    std::vector<std::string> many;
    const char letters[] = "aAbB_-";
    for (unsigned n = 0; many.size() < 20000; n = n * 7 + 3) {
        std::string name;
        for (unsigned k = n % 1297; name.size() < 1 + n % 4; k /= 6)
            name += letters[k % 6];
        many.push_back(name + ".png");
    }
    for (const auto& names : {few, many}) {
        std::vector<IconEntry> walked;
        // walked in an order of their own: every seventh name of the few
        for (size_t k = 0, i = 0; k < names.size(); ++k, i = (i + 7) % names.size())
            walked.push_back({std::to_string(k), names[names.size() == few.size() ? i : k]});
        std::vector<IconEntry> sorted = walked;
        SortIconEntries(sorted);
        ASSERT_EQ(sorted.size(), walked.size());
        for (size_t i = 1; i < sorted.size(); ++i) {
            int order = strcasecmp(sorted[i - 1].FileName.c_str(), sorted[i].FileName.c_str());
            ASSERT_LE(order, 0) << sorted[i - 1].FileName << " before " << sorted[i].FileName;
            if (order == 0) {
                ASSERT_LT(std::stoul(sorted[i - 1].FolderPath), std::stoul(sorted[i].FolderPath)) << sorted[i].FileName;
            }
        }
    }
}

TEST(SortFolderNames, CaseInsensitiveAndStable)
{
    std::vector<std::string> names = {"scalable", "abc", "32x32", "ABC", "16x16", "Index"};
    SortFolderNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"16x16", "32x32", "abc", "ABC", "Index", "scalable"}));
}

// A long list is sorted in parts and merged, as the icon entries are: groups of names equal
// but for case keep the order they were walked in.
TEST(SortFolderNames, ALongListKeepsTheWalkOrderAmongEqualNames)
{
    setlocale(LC_ALL, "C.UTF-8");
    std::vector<std::string> walked;
    std::map<std::string, size_t> walkIndex;
    for (unsigned n = 0; walked.size() < 20000; ++n) {
        unsigned group = (n * 7919) % 2500;   // groups in an order of their own
        std::string name = "theme" + std::to_string(group);
        for (size_t c = 0; c < 5; ++c)
            if ((n / 2500) & (1u << c))
                name[c] = static_cast<char>(toupper(name[c]));
        walkIndex[name] = walked.size();
        walked.push_back(name);
    }
    std::vector<std::string> sorted = walked;
    SortFolderNames(sorted);
    ASSERT_EQ(sorted.size(), walked.size());
    for (size_t i = 1; i < sorted.size(); ++i) {
        int order = strcasecmp(sorted[i - 1].c_str(), sorted[i].c_str());
        ASSERT_LE(order, 0) << sorted[i - 1] << " before " << sorted[i];
        if (order == 0) {
            ASSERT_LT(walkIndex[sorted[i - 1]], walkIndex[sorted[i]]) << sorted[i];
        }
    }
}

// ---- match rule and link targets

TEST(MatchesSearch, FoldsOnlyAsciiLettersUnderUtf8)
{
    setlocale(LC_ALL, "C.UTF-8");
    struct Case { const char* name; const char* search; bool matches; } cases[] = {
        {"edit-copy.png", "COPY", true},
        {"accept.png", "e", true},
        {"go-top.png", "top", true},
        {"go-top.png", "topz", false},
        {"Accept.PNG", "cCePt.p", true},
        {"aab.png", "ab", true},             // the first byte agrees once before the match
        {"abc.png", "png", true},            // the match may end the name
        {"ab", "abc", false},                // longer than the name
        {"abc.png", "", true},
        {"", "a", false},
        {"日本語.png", "日本", true},
        {"日本語.png", "本語.", true},
        {"Äpfel.png", "äpfel", false},       // only A to Z fold
        {"x\xe9.png", "X\xe9", true},        // bytes that are no UTF-8 still compare equal
        {"a_b.png", "a-b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesSearch(c.name, c.search), c.matches) << c.name << " / " << c.search;
}

TEST(ResolveLinkTarget, StepsThroughTheTargetLexically)
{
    struct Case { const char* folder; const char* target; const char* file; } cases[] = {
        {"/r/32x32/apps/", "../actions/x.png", "/r/32x32/actions/x.png"},
        {"/r/32x32/apps/", "x.png", "/r/32x32/apps/x.png"},
        {"/r/32x32/apps/", "./sub//y.png", "/r/32x32/apps/sub/y.png"},
        {"/r/32x32/apps/", "../../48x48/apps/x.png", "/r/48x48/apps/x.png"},
        {"/r/32x32/apps/", "/usr/share/icons/x.png", "/usr/share/icons/x.png"},
        {"/r/32x32/apps/", "/usr/../x.png", "/x.png"},
        {"/r/", "../../../../x.png", "/x.png"},         // never above the root
        {"/r/apps", "x.png", "/r/apps/x.png"},          // a folder without its '/'
        {"/r/apps/", "", "/r/apps"},
        {"/r/a/../b/", "x.png", "/r/b/x.png"},          // the link's folder is normalised too
        {"/r/\xe9t\xe9/", "../\xe9.png", "/r/\xe9.png"},  // bytes pass unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveLinkTarget(c.folder, c.target), c.file) << c.folder << " + " << c.target;
    // a row's own folder and name resolve to the same file as a link that names it
    EXPECT_EQ(ResolveLinkTarget("/r/32x32/actions/", "x.png"), ResolveLinkTarget("/r/32x32/apps/", "../actions/x.png"));
}

TEST(FilePartOf, TakesWhatFollowsTheLastSlash)
{
    EXPECT_EQ(FilePartOf("../../48x48/apps/x.png"), "x.png");
    EXPECT_EQ(FilePartOf("x.png"), "x.png");
    EXPECT_EQ(FilePartOf("apps/"), "");
    EXPECT_EQ(FilePartOf(""), "");
}

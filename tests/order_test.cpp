// The name rules of the icon list: sort order, search match, link targets.
#include "list/order.h"

#include <clocale>
#include <gtest/gtest.h>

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

TEST(SortFolderNames, CaseInsensitiveAndStable)
{
    std::vector<std::string> names = {"scalable", "abc", "32x32", "ABC", "16x16", "Index"};
    SortFolderNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"16x16", "32x32", "abc", "ABC", "Index", "scalable"}));
}

// ---- match rule and link targets

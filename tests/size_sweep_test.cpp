// The sweep over every requested size and scale: the bound points of the folders and the
// halving between them give what asking each request on its own gives.
#include "audit/core/index_rules.h"
#include "audit/core/size_sweep.h"
#include "audit/core/toolkit_lookup.h"

#include <gtest/gtest.h>

namespace {

bool SameRuns(const std::vector<SweepRun>& a, const std::vector<SweepRun>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Scale != b[i].Scale || a[i].FromSize != b[i].FromSize || a[i].ToSize != b[i].ToSize ||
            !std::equal(a[i].Winner, a[i].Winner + ToolkitCount, b[i].Winner))
            return false;
    return true;
}

struct Case {
    const char* Name;
    std::string Index;   // after "[Icon Theme]"
};

TEST(SizeSweep, EqualsAskingEveryRequest)
{
    auto fixed = [](const char* name, int size, int scale = 1) {
        return "[" + std::string(name) + "]\nSize=" + std::to_string(size) + "\nType=Fixed\nScale=" +
               std::to_string(scale) + "\n";
    };
    const Case cases[] = {
        {"fixed sizes", "Directories=16,22,24,32,48,256\n" + fixed("16", 16) + fixed("22", 22) + fixed("24", 24) +
                            fixed("32", 32) + fixed("48", 48) + fixed("256", 256)},
        {"the Faenza shape", "Directories=16,96,s\n" + fixed("16", 16) + fixed("96", 96) +
                                 "[s]\nSize=96\nType=Scalable\nMinSize=8\nMaxSize=512\n"},
        {"overlapping thresholds", "Directories=a,b,c\n[a]\nSize=16\nThreshold=5\n[b]\nSize=20\nThreshold=1\n"
                                   "[c]\nSize=30\nThreshold=9\n"},
        {"scales", "Directories=16,32\nScaledDirectories=16@2,16@3,32@2\n" + fixed("16", 16) + fixed("32", 32) +
                       fixed("16@2", 16, 2) + fixed("16@3", 16, 3) + fixed("32@2", 32, 2)},
        {"equal keys", "Directories=b,a,c\n" + fixed("a", 24) + fixed("b", 24) + fixed("c", 24)},
        {"scalable ranges", "Directories=s1,s2,64\n[s1]\nSize=16\nType=Scalable\nMinSize=1\nMaxSize=40\n"
                            "[s2]\nSize=128\nType=Scalable\nMinSize=100\nMaxSize=300\nScale=2\n" + fixed("64", 64)},
    };
    for (const Case& c : cases) {
        ThemeIndex index = ReadThemeIndex("[Icon Theme]\n" + c.Index);
        ThemeRules rules = ReadThemeRules(index);
        LookupOrder order = LookupOrderOf(index, rules.Folders);
        // every folder, in PNG, SVG and XPM, and every other folder alone
        for (int format = 0; format < 3; ++format)
            for (size_t left = 0; left <= rules.Folders.size(); ++left) {
                std::vector<Candidate> candidates;
                for (size_t f = 0; f < rules.Folders.size(); ++f)
                    if (f != left && rules.Folders[f].Usable)
                        candidates.push_back(Candidate{f, static_cast<IconFormat>((format + f) % 3), true});
                if (candidates.empty())
                    continue;
                EXPECT_TRUE(SameRuns(SweepRequests(rules.Folders, order, candidates),
                                     AskEveryRequest(rules.Folders, order, candidates)))
                    << c.Name << ", format " << format << ", folder " << left << " left out";
            }
    }
}

} // namespace

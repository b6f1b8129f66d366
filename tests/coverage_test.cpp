// The coverage of themes and the comparison of two trees of a theme: on small themes built
// here, beside a walk of their folders and the exact lines expected; on the installed themes,
// what each toolkit shows instead beside what GTK 3 and Qt 5 return.
#include "audit/core/coverage_command.h"
#include "audit/core/coverage_report.h"
#include "audit/core/icon_name_rule.h"
#include "audit/core/theme_compare.h"
#include "probe_answers.h"
#include "scan/core/work_pool.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <tuple>
#include <set>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadBack(FILE* file)
{
    std::string text;
    rewind(file);
    for (int c; (c = fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    fclose(file);
    return text;
}

// A theme of two contexts: Actions at 16, 22 (Threshold), 32 (a link to the 22 folder)
// and scalable; Apps at 16 and 16@2.
void BuildTheme(TempTree& tree)
{
    tree.File("theme/index.theme",
              "[Icon Theme]\nName=theme\n"
              "Directories=16/actions,22/actions,32/actions,scalable/actions,16/apps,16@2/apps\n"
              "[16/actions]\nSize=16\nType=Fixed\nContext=Actions\n"
              "[22/actions]\nSize=22\nContext=Actions\n"
              "[32/actions]\nSize=32\nType=Fixed\nContext=Actions\n"
              "[scalable/actions]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\nContext=Actions\n"
              "[16/apps]\nSize=16\nType=Fixed\nContext=Applications\n"
              "[16@2/apps]\nSize=16\nScale=2\nType=Fixed\nContext=Applications\n");
    for (const char* file : {"16/actions/a.png", "16/actions/b.png", "16/actions/c.svg", "16/actions/s.png",
                             "16/actions/g.png", "16/actions/g.symbolic.png", "22/actions/a.png", "22/actions/d.xpm",
                             "scalable/actions/s.svg", "scalable/actions/only.svg", "16/apps/x.png",
                             "16@2/apps/y.png", "16/apps/z.png", "16@2/apps/z.png", "16/apps/not-an-icon.txt"})
        tree.File(std::string("theme/") + file, "");
    tree.Link("theme/32/actions", "../22/actions");
}

// The same coverage from a plain walk of each listed folder: the names of each column.
std::map<std::string, std::set<std::string>> WalkedColumns(const std::string& theme)
{
    std::map<std::string, std::set<std::string>> columns;
    ThemeRules rules = ReadThemeRules(ReadThemeIndex(ReadWhole(theme + "index.theme")));
    for (const ListedFolder& folder : rules.Folders) {
        std::string context = folder.Name.substr(folder.Name.find('/') + 1);
        std::string label = context + " " + SizeLabel(folder);
        columns[label];
        DIR* dir = opendir((theme + folder.Name).c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            std::string name = IconNameOf(entry->d_name);
            if (!name.empty() && name != "g" && name.find('.') == std::string::npos)
                columns[label].insert(name);
        }
        if (dir)
            closedir(dir);
    }
    return columns;
}

TEST(Coverage, EqualsAWalkOfTheFolders)
{
    TempTree tree;
    BuildTheme(tree);
    std::vector<ThemeCoverage> themes;
    ASSERT_TRUE(CoverThemeFolder(tree.Root, themes));
    ASSERT_EQ(themes.size(), 1u);
    std::map<std::string, std::set<std::string>> walked = WalkedColumns(tree / "theme/");
    std::map<std::string, size_t> counted;
    std::map<std::string, std::set<std::string>> partial;
    for (const ContextCoverage& context : themes[0].Contexts) {
        std::string folder = context.Context == "Actions" ? "actions" : "apps";
        for (const CoverageColumn& column : context.Columns)
            counted[folder + " " + column.Label] = column.NameCount;
        for (const PartialName& name : context.Partial)
            for (const MissingPlace& place : name.Missing)
                partial[folder + " " + context.Columns[place.Column].Label].insert(name.Name);
    }
    std::map<std::string, size_t> expected;
    for (const auto& column : walked)
        expected[column.first] = column.second.size();
    EXPECT_EQ(counted, expected);
    // missing at a fixed size while another fixed size holds it, with no Scalable file
    std::map<std::string, std::set<std::string>> lacking = {
        {"actions 16", {"d"}}, {"actions 22", {"b", "c"}}, {"actions 32", {"b", "c"}},
        {"apps 16", {"y"}}, {"apps 16@2", {"x"}}};
    EXPECT_EQ(partial, lacking);
}

TEST(Coverage, TextAndJsonNameWhatEachToolkitScales)
{
    TempTree tree;
    BuildTheme(tree);
    std::vector<ThemeCoverage> themes;
    ASSERT_TRUE(CoverThemeFolder(tree / "theme", themes));
    FILE* text = tmpfile();
    ASSERT_TRUE(WriteCoverageText(themes, text));
    std::string theme = tree / "theme/";
    EXPECT_EQ(ReadBack(text),
              theme + "\n"
              "  Actions\n"
              "    size   16  22  32  scalable\n"
              "    names   4   2   2         2\n"
              "    b missing at 22 (GTK 2, GTK 3, GTK 4, Qt 5, Qt 6: 16/actions/b.png from 16), "
              "32 (GTK 2, GTK 3, GTK 4, Qt 5, Qt 6: 16/actions/b.png from 16)\n"
              "    c missing at 22 (GTK 2, GTK 3, GTK 4, Qt 5, Qt 6: 16/actions/c.svg from 16), "
              "32 (GTK 2, GTK 3, GTK 4, Qt 5, Qt 6: 16/actions/c.svg from 16)\n"
              "    d missing at 16 (GTK 2, GTK 3, GTK 4: 22/actions/d.xpm from 22)\n"
              "  Applications\n"
              "    size   16  16@2\n"
              "    names   2     2\n"
              "    x missing at 16@2 (GTK 2, GTK 3, GTK 4, Qt 5, Qt 6: 16/apps/x.png from 16)\n"
              "    y missing at 16 (GTK 2, GTK 3, GTK 4, Qt 5, Qt 6: 16@2/apps/y.png from 16@2)\n");
    FILE* json = tmpfile();
    ASSERT_TRUE(WriteCoverageJson(themes, json));
    std::string lines = ReadBack(json);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
    EXPECT_NE(lines.find("{\"name\":\"x\",\"missing\":[{\"size\":\"16@2\",\"shown\":[{\"toolkits\":[\"GTK 2\",\"GTK 3\","
                         "\"GTK 4\",\"Qt 5\",\"Qt 6\"],\"file\":\"" + theme + "16/apps/x.png\",\"from\":\"16\"}]}]}"),
              std::string::npos)
        << lines;
}

std::vector<std::tuple<std::vector<Toolkit>, std::string, std::string>> FieldsOf(const std::vector<ShownInstead>& shown)
{
    std::vector<std::tuple<std::vector<Toolkit>, std::string, std::string>> fields;
    for (const ShownInstead& group : shown)
        fields.emplace_back(group.Toolkits, group.File, group.FromLabel);
    return fields;
}

// A theme of thousands of names, more than one run of names holds, each at a mix of sizes and
// formats: the command's table, made a run of names at a time with the toolkits' answers
// shared among names of the same folders, is the table of the names taken one by one.
TEST(Coverage, ALargeThemeInRunsOfNamesIsTheTableOfEachName)
{
    TempTree tree;
    tree.File("theme/index.theme",
              "[Icon Theme]\nName=theme\nDirectories=16/a,22/a,32/a,scalable/a,24/b\n"
              "[16/a]\nSize=16\nType=Fixed\nContext=A\n"
              "[22/a]\nSize=22\nContext=A\n"
              "[32/a]\nSize=32\nType=Fixed\nContext=A\n"
              "[scalable/a]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\nContext=A\n"
              "[24/b]\nSize=24\nType=Fixed\nContext=B\n");
    const char* formats[] = {".png", ".svg", ".xpm"};
    for (int i = 0; i < 5000; ++i) {
        std::string name = "n" + std::to_string(i * 7919 % 5003);
        if (i % 2 == 0)
            tree.File("theme/16/a/" + name + formats[i % 3]);
        if (i % 3 != 0)
            tree.File("theme/22/a/" + name + formats[(i / 3) % 3]);
        if (i % 5 < 2)
            tree.File("theme/32/a/" + name + ".png");
        if (i % 11 == 0)
            tree.File("theme/scalable/a/" + name + ".svg");
        if (i % 13 == 0)
            tree.File("theme/16/a/" + name + ".symbolic.png");
        if (i % 4 == 0)
            tree.File("theme/24/b/" + name + ".png");
    }
    std::vector<ThemeCoverage> themes;
    ASSERT_TRUE(CoverThemeFolder(tree / "theme", themes));
    ASSERT_EQ(themes.size(), 1u);
    ThemeNames names;
    ASSERT_TRUE(ReadThemeNamesIndex(tree / "theme/", names));
    ListThemeNames(names);
    SortNameHolders(names);
    ThemeCoverage whole = CoverageOf(names);
    ASSERT_EQ(themes[0].Contexts.size(), whole.Contexts.size());
    size_t places = 0;
    for (size_t c = 0; c < whole.Contexts.size(); ++c) {
        const ContextCoverage &made = themes[0].Contexts[c], &expected = whole.Contexts[c];
        ASSERT_EQ(made.Columns.size(), expected.Columns.size());
        for (size_t column = 0; column < made.Columns.size(); ++column)
            EXPECT_EQ(made.Columns[column].NameCount, expected.Columns[column].NameCount);
        ASSERT_EQ(made.Partial.size(), expected.Partial.size());
        for (size_t p = 0; p < made.Partial.size(); ++p) {
            const PartialName& partial = made.Partial[p];
            ASSERT_EQ(partial.Name, expected.Partial[p].Name);
            ASSERT_EQ(partial.Missing.size(), expected.Partial[p].Missing.size()) << partial.Name;
            const std::vector<NameHolder>& holders = names.Holders.at(partial.Name);
            for (const MissingPlace& place : partial.Missing) {
                const ListedFolder& first = made.Columns[place.Column].First;
                EXPECT_EQ(FieldsOf(place.Shown), FieldsOf(ShownAt(names, holders, first.Size, first.Scale))) << partial.Name;
                ++places;
            }
        }
    }
    EXPECT_GT(themes[0].Contexts[0].Partial.size(), 1000u);
    EXPECT_GT(places, 2000u);
    // the text and JSON, written in pieces, are those of the table taken whole
    FILE *text = tmpfile(), *wholeText = tmpfile(), *json = tmpfile(), *wholeJson = tmpfile();
    std::vector<ThemeCoverage> wholeThemes{whole};
    ASSERT_TRUE(WriteCoverageText(themes, text) && WriteCoverageText(wholeThemes, wholeText));
    ASSERT_TRUE(WriteCoverageJson(themes, json) && WriteCoverageJson(wholeThemes, wholeJson));
    std::string lines = ReadBack(json);
    EXPECT_EQ(ReadBack(text), ReadBack(wholeText));
    EXPECT_EQ(lines, ReadBack(wholeJson));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
    EXPECT_EQ(lines.find("},]"), std::string::npos);
}

std::string RealPath(const std::string& path)
{
    char* real = path.empty() ? nullptr : realpath(path.c_str(), nullptr);
    std::string text = real ? real : path;
    free(real);
    return text;
}

struct Probe {
    const char* Label;
    Toolkit Asked;
    const char* Program;   // "" when its toolkit's development files were missing at the build
};
const Probe Probes[] = {{"GTK 3", Toolkit::Gtk3, GLIMMER_GTK3_LOOKUP}, {"Qt 5", Toolkit::Qt5, GLIMMER_QT5_LOOKUP}};

// One missing place of an installed theme, and what the coverage says a toolkit shows there.
struct Sampled {
    std::string Theme;   // its name
    long long Size, Scale;
    std::string Name;
    std::map<Toolkit, std::string> Shown;
};

TEST(Coverage, ShownInsteadIsWhatGtk3AndQt5ReturnOnTheInstalledThemes)
{
    std::vector<ThemeCoverage> themes;
    ASSERT_TRUE(CoverThemeFolder("/usr/share/icons", themes));
    std::vector<Sampled> all;
    for (const ThemeCoverage& theme : themes) {
        std::string name = theme.Folder.substr(std::string("/usr/share/icons/").size());
        name.pop_back();
        for (const ContextCoverage& context : theme.Contexts)
            for (const PartialName& partial : context.Partial)
                for (const MissingPlace& place : partial.Missing) {
                    const ListedFolder& first = context.Columns[place.Column].First;
                    Sampled sample{name, first.Size, first.Scale, partial.Name, {}};
                    for (const ShownInstead& group : place.Shown)
                        for (Toolkit toolkit : group.Toolkits)
                            sample.Shown[toolkit] = group.File;
                    all.push_back(sample);
                }
    }
    ASSERT_GT(all.size(), 1000u);
    // 200 places spread over the whole report, each of another name
    std::vector<Sampled> sample;
    std::set<std::string> names;
    for (size_t i = 0; i < all.size() && sample.size() < 200; i += all.size() / 400)
        if (names.insert(all[i].Theme + " " + all[i].Name).second)
            sample.push_back(all[i]);
    ASSERT_EQ(sample.size(), 200u);
    std::map<std::tuple<std::string, long long>, std::vector<size_t>> byThemeAndScale;
    for (size_t i = 0; i < sample.size(); ++i)
        byThemeAndScale[{sample[i].Theme, sample[i].Scale}].push_back(i);
    struct Job {
        const Probe* Asking;
        std::string Theme;
        long long Scale;
        std::vector<size_t> At;
        std::vector<std::string> Files;
    };
    std::vector<Job> jobs;
    for (const Probe& probe : Probes) {
        if (!*probe.Program) {
            std::printf("%s not asked: its development files were not installed at the build\n", probe.Label);
            continue;
        }
        for (const auto& group : byThemeAndScale)
            jobs.push_back(Job{&probe, std::get<0>(group.first), std::get<1>(group.first), group.second, {}});
    }
    RunOnWorkers(jobs.size(), 8, [&](size_t j) {
        std::vector<std::string> lines;
        for (size_t i : jobs[j].At)
            lines.push_back(std::to_string(sample[i].Size) + " " + sample[i].Name);
        jobs[j].Files = AskProbe(jobs[j].Asking->Program, "/usr/share/icons", jobs[j].Theme,
                                 std::to_string(jobs[j].Scale), lines);
    });
    size_t compared = 0;
    for (const Job& job : jobs)
        for (size_t k = 0; k < job.At.size(); ++k) {
            const Sampled& place = sample[job.At[k]];
            auto shown = place.Shown.find(job.Asking->Asked);
            // of two equal folders Qt meets them in the order of the theme's cache, where there is
            // one; a file there that is a link to the other shows the same picture
            EXPECT_EQ(RealPath(job.Files[k]), RealPath(shown == place.Shown.end() ? "" : shown->second))
                << job.Asking->Label << " on " << place.Theme << " at " << place.Size << "@" << place.Scale << ": "
                << place.Name;
            ++compared;
        }
    std::printf("[figure] coverage's shown instead beside GTK 3 and Qt 5: %zu answers for %zu places of %zu\n",
                compared, sample.size(), all.size());
}

} // namespace

namespace {

struct CompareRun {
    int Status;
    std::string Out, Err;
};

CompareRun Compare(const std::vector<std::string>& folders, const CompareOptions& options)
{
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    CompareRun run;
    run.Status = RunThemeCompare(folders, options, out, err);
    run.Out = ReadBack(out);
    run.Err = ReadBack(err);
    return run;
}

// Two releases of a theme: a name removed, a size removed, a name moved to the parent theme,
// a name turned into a link to another file, one added.
struct Releases {
    TempTree Tree;
    std::string Old, New;
    Releases()
    {
        const std::string index = "Directories=16/actions,32/actions\n[16/actions]\nSize=16\nType=Fixed\n"
                                  "Context=Actions\n[32/actions]\nSize=32\nType=Fixed\nContext=Actions\n";
        Tree.File("icons/parent/index.theme", "[Icon Theme]\nName=parent\n" + index);
        Tree.File("icons/old/index.theme", "[Icon Theme]\nName=old\nInherits=parent\n" + index);
        Tree.File("icons/new/index.theme", "[Icon Theme]\nName=new\nInherits=parent\n" + index);
        for (const char* file : {"old/16/actions/glimmer-gone.png", "old/32/actions/glimmer-gone.svg",
                                 "old/16/actions/glimmer-shrunk.png", "old/32/actions/glimmer-shrunk.png",
                                 "old/16/actions/glimmer-moved.png", "old/16/actions/glimmer-linked.png",
                                 "old/16/actions/glimmer-kept.png", "old/32/actions/glimmer-kept.png",
                                 "new/16/actions/glimmer-shrunk.png", "new/16/actions/glimmer-kept.png",
                                 "new/32/actions/glimmer-kept.png", "new/16/actions/glimmer-fresh.png",
                                 "parent/16/actions/glimmer-moved.png"})
            Tree.File(std::string("icons/") + file, MakePng(16, 16));
        Tree.Link("icons/new/16/actions/glimmer-linked.png", "glimmer-kept.png");
        Old = Tree / "icons/old";
        New = Tree / "icons/new";
    }
};

TEST(Compare, TellsTheNamesAndSizesAReleaseRemovedAndWithAddedThoseItAdded)
{
    Releases releases;
    const std::string removed = "removed-name\t" + releases.Old + "/16/actions/glimmer-gone.png\tActions; sizes 16, 32\n"
                                "removed-size\t" + releases.Old + "/32/actions/glimmer-shrunk.png\tActions; removed 32; "
                                "the new tree has 16\n";
    const std::string added = "added-name\t" + releases.New + "/16/actions/glimmer-fresh.png\tActions; sizes 16\n";
    CompareOptions options;
    CompareRun run = Compare({releases.Old, releases.New}, options);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, removed);
    EXPECT_EQ(run.Err, "glimmerbox: 2 problems: 1 removed-name, 1 removed-size\n");
    options.Added = true;
    run = Compare({releases.Old, releases.New}, options);
    EXPECT_EQ(run.Out, added + removed);
    options.Ignore = {"removed-name,added-name"};
    run = Compare({releases.Old, releases.New}, options);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "removed-size\t" + releases.Old + "/32/actions/glimmer-shrunk.png\tActions; removed 32; "
                       "the new tree has 16\n");
    EXPECT_EQ(run.Err, "glimmerbox: 1 problem: 1 removed-size; 2 ignored\n");
    options.Format = "github";
    run = Compare({releases.Old, releases.New}, options);
    EXPECT_EQ(run.Out.rfind("::warning file=", 0), 0u) << run.Out;
}

TEST(Compare, ExitStatuses)
{
    Releases releases;
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::string format;
        int status;
    };
    const Case cases[] = {
        {"a theme beside itself", {releases.Old, releases.Old}, "text", 0},
        {"one folder", {releases.Old}, "text", 2},
        {"three folders", {releases.Old, releases.New, releases.New}, "text", 2},
        {"no index.theme", {releases.Old, releases.Tree / "icons"}, "text", 2},
        {"unknown format", {releases.Old, releases.New}, "yaml", 2},
    };
    for (const Case& c : cases) {
        CompareOptions options;
        options.Format = c.format;
        CompareRun run = Compare(c.folders, options);
        EXPECT_EQ(run.Status, c.status) << c.name;
        EXPECT_EQ(run.Out, "") << c.name;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << c.name << ": " << run.Err;
    }
}

} // namespace

// The scripts' command lines: each answers --help with its options and status 0 and refuses an option
// it does not know with status 2 and a line that names it; the bench refuses rows and counts it cannot
// run, and its table stays in columns whatever the figures.
#include "common/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Runs a script of scripts/ with Args; the exit status, with standard output and error in Output.
int RunScript(const std::string& Script, const std::string& Args, std::string& Output) {
    const std::filesystem::path script = std::filesystem::path(std::getenv("VELMORA_SOURCE_DIR")) / "scripts" / Script;
    return RunCommand("'" + script.string() + "' " + Args + " 2>&1 </dev/null", Output);
}

TEST(Scripts, EachAnswersHelpAndRefusesAnUnknownOptionByName) {
    const struct {
        const char* Script;
        const char* HelpSays;  // an option or line its help must show
    } scripts[] = {
        {"bench", "--only TEXT"},          {"check-format", "--fix"},       {"check-layers", "--self-test"},
        {"check-unity", "--self-test"},    {"fuzz", "--seconds S"},         {"gen-catalog", "--check"},
        {"gen-settings", "--check"},       {"gen-tables", "--check"},       {"night-audit", "--work DIR"},
        {"setup", "scripts/setup --help"}, {"test", "scripts/test --help"},
    };
    std::string out;
    for (const auto& s : scripts) {
        EXPECT_EQ(RunScript(s.Script, "--help", out), 0) << s.Script << "\n" << out;
        EXPECT_NE(out.find(s.HelpSays), std::string::npos) << s.Script << "\n" << out;
        EXPECT_EQ(RunScript(s.Script, "--no-such-option", out), 2) << s.Script << "\n" << out;
        EXPECT_NE(out.find("--no-such-option"), std::string::npos) << s.Script << "\n" << out;
    }
}

TEST(Scripts, OptionValuesThatCannotBeUsedAreRefusedBeforeAnythingRuns) {
    const struct {
        const char* Script;
        const char* Args;
        const char* Says;
    } cases[] = {
        {"bench", "--no-build --only 'no such row'", "--only 'no such row': no row's name holds it; the rows are:"},
        {"bench", "--no-build --only merge --only 'no such row'", "--only 'no such row': no row's name holds it"},
        {"bench", "--no-build --pairs 0", "--pairs 0: a row needs at least 1 pair"},
        {"bench", "--no-build --runs 0", "--runs 0: at least 1 run"},
        {"bench", "--pairs", "--pairs: expected one argument"},
        {"fuzz", "--seconds", "scripts/fuzz: --seconds needs a number (see --help)"},
        {"fuzz", "--runs 0", "scripts/fuzz: --runs needs a whole number above 0, not '0'"},
        {"fuzz", "--seconds 1m", "scripts/fuzz: --seconds needs a whole number above 0, not '1m'"},
        {"fuzz", "--target nothing", "scripts/fuzz: unknown target 'nothing'; the targets are exports params"},
        {"test", "extra", "scripts/test: unknown option extra"},
    };
    std::string out;
    for (const auto& c : cases) {
        EXPECT_EQ(RunScript(c.Script, c.Args, out), 2) << c.Script << " " << c.Args << "\n" << out;
        EXPECT_NE(out.find(c.Says), std::string::npos) << c.Script << " " << c.Args << "\n" << out;
        EXPECT_EQ(out.find("every row meets its goal"), std::string::npos) << out;
    }
}

// The table of made-up figures from a millionth to a million: every full row is as long as the header,
// and the cells after the median begin where the header's do.
TEST(Scripts, TheBenchTableStaysInColumnsForEveryRatio) {
    std::string out;
    ASSERT_EQ(RunScript("bench", "--sample-table", out), 0) << out;
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    ASSERT_GE(lines.size(), 5u) << out;
    const std::string& header = lines[0];
    // Where each right-aligned figure column ends, as the header shows it.
    std::vector<size_t> ends;
    for (const char* column : {"goal", "median", "quartiles", "range", "measured", "baseline"})
        ends.push_back(header.find(column) + std::string(column).size());
    EXPECT_EQ(lines[1], std::string(header.size(), '-')) << out;
    size_t full = 0;
    for (size_t i = 2; i < lines.size() && !lines[i].empty(); ++i) {
        const std::string& l = lines[i];
        EXPECT_EQ(l.find("e+"), std::string::npos) << l;
        EXPECT_EQ(l.find("e-"), std::string::npos) << l;
        if (l.find("not run") != std::string::npos) continue;
        ++full;
        EXPECT_EQ(l.size(), header.size()) << l << "\n" << out;
        for (size_t e : ends) {
            EXPECT_NE(l[e - 1], ' ') << "a cell ends at column " << e << ": " << l << "\n" << out;
            if (e < l.size()) {
                EXPECT_EQ(l[e], ' ') << "a cell ends at column " << e << ": " << l << "\n" << out;
            }
        }
    }
    EXPECT_GE(full, 5u) << out;
}

}  // namespace

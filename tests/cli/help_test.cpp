// torvex-cli's help forms (within 80 columns), "did you mean" for an unknown command, global options after the command, and
// every command's example run as given on the example files.
#include "tests/cli/cli_fixture.h"

#include <algorithm>
#include <sstream>

namespace torvex::cli {
namespace {

TEST_F(Cli, EveryHelpFormPrintsTheCommandsUsageWithAnExample) {
    for (const auto& command : command_table()) {
        const std::string name(command.name);
        const std::vector<std::vector<std::string>> forms = {
            {"help", name}, {name, "--help"}, {name, "-h"}, {"--help", name}};
        for (const auto& form : forms) {
            const Run r = run(form);
            EXPECT_EQ(r.status, kExitOk) << name << " " << r.err;
            EXPECT_EQ(r.out.rfind("usage: torvex-cli " + name, 0), 0u) << r.out;
            EXPECT_NE(r.out.find("example:\n  torvex-cli " + name), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "") << name;
        }
    }
    // Every help fits a terminal of 80 columns, the example a person copies aside.
    std::vector<std::vector<std::string>> helps = {{"--help"}};
    for (const auto& command : command_table()) helps.push_back({std::string(command.name), "--help"});
    for (const auto& form : helps) {
        std::istringstream lines(run(form).out);
        bool example = false;
        for (std::string line; std::getline(lines, line);) {
            if (!example) {
                EXPECT_LT(line.size(), 80u) << form[0] << ": " << line;
            }
            example = line == "example:";
        }
    }
    // A --help among the arguments wins over whatever else is there: nothing is opened or run.
    const Run run_help = run({"run", "--help"});
    EXPECT_EQ(run_help.out.rfind("usage: torvex-cli run SETUP.dld", 0), 0u) << run_help.out;
    const Run scan_help = run({"scan", "--help", "--port", board("demo.board")});
    EXPECT_EQ(scan_help.status, kExitOk);
    EXPECT_EQ(scan_help.out.find("chain on LPT1"), std::string::npos) << scan_help.out;
}

TEST_F(Cli, WholeHelpListsTheExitStatuses) {
    for (const std::vector<std::string>& form : {std::vector<std::string>{"--help"}, {"help"}}) {
        const Run r = run(form);
        EXPECT_EQ(r.status, kExitOk);
        EXPECT_NE(r.out.find("\nexit status:\n"), std::string::npos) << r.out;
        for (const char* line : {"\n  0    the outcome is successful", "\n  1    the work ran and failed",
                                 "\n  2    bad options", "\n  130  interrupted"})
            EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
}

TEST_F(Cli, UnknownCommandGetsOneLineWithTheNearestNames) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{"sacn"}, "torvex-cli: unknown command 'sacn'; did you mean 'scan'?\nsee 'torvex-cli --help'\n"},
        {{"chek", "x.dld"}, "unknown command 'chek'; did you mean 'check'?"},
        {{"help", "stram"}, "unknown command 'stram'; did you mean 'stream'?"},
        {{"prts", "--help"}, "unknown command 'prts'; did you mean 'ports'?"},
        {{"scan-bord"}, "did you mean 'scan-board'"},
        {{"frobnicate"}, "unknown command 'frobnicate'\nsee 'torvex-cli --help'\n"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.line;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(run({"help", "scan", "run"}).status, kExitUsage);
}

TEST_F(Cli, GlobalOptionsAreAcceptedAfterTheCommand) {
    const Run scan = run({"scan", "--port", board("jtag.board")});
    EXPECT_EQ(scan.status, kExitOk) << scan.err;
    EXPECT_NE(scan.out.find("3 devices, JTAG"), std::string::npos) << scan.out;
    const Run equals = run({"scan", "--port=" + board("jtag.board")});
    EXPECT_NE(equals.out.find("3 devices, JTAG"), std::string::npos) << equals.out;

    const fs::path trace = dir_ / "after.tra";
    const Run traced = run({"ports", "--trace", trace.string(), "--port", board("demo.board")});
    EXPECT_EQ(traced.status, kExitOk) << traced.err;
    EXPECT_TRUE(fs::exists(trace));
    // Errors in an option after the command are usage errors as before it.
    EXPECT_EQ(run({"scan", "--port", "lpt9"}).status, kExitUsage);
    EXPECT_EQ(run({"scan", "--yes", "--no"}).status, kExitUsage);
    // After "--" the arguments go to the command as they are.
    const Run ended = run({"scan", "--port", board("demo.board"), "--", "--yes"});
    EXPECT_EQ(ended.status, kExitUsage);
    EXPECT_NE(ended.err.find("scan: unexpected argument '--yes'"), std::string::npos) << ended.err;
}

// The example each command's help shows is a command line that works: run from a copy of the examples,
// none of them is a usage error.
TEST_F(Cli, EveryExampleIsAValidCommandLine) {
    fs::copy(fs::path(TORVEX_SOURCE_DIR) / "examples", dir_ / "examples", fs::copy_options::recursive);
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    for (const auto& command : command_table()) {
        std::vector<std::string> words;
        std::istringstream example{std::string(command.example)};
        for (std::string word; example >> word;) words.push_back(word);
        ASSERT_EQ(words.front(), "torvex-cli");
        words.erase(words.begin());
        words.insert(words.begin(), {"--yes", "--port", board("demo.board")});
        const Run r = run(words);
        EXPECT_NE(r.status, kExitUsage) << command.example << "\n" << r.err;
    }
    fs::current_path(before);
}

}  // namespace
}  // namespace torvex::cli

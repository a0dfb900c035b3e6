// The readme program run as a script would: --keys, --dump, the printer settings, the exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using torvex::readme::testing::shell_quoted;
using Outcome = torvex::readme::testing::CommandResult;

// Starts the built readme program through a shell and judges it by its exit code, its output and
// the files it prints to. A fresh directory with a three-line README.DOC is set up for each test,
// and run() changes into it, so relative names for scripts and printer files land there. Keys come
// from --keys, as there is no terminal to type at.
class ReadmeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir_ / "README.DOC", std::ios::binary) << "first line\r\nsecond line\r\nthird line\r\n";
    }

    // Runs readme in dir_ with the environment settings given, stdin not a terminal; stderr joins stdout.
    Outcome run(const std::string& settings, const std::string& arguments) {
        // env drops an inherited TORVEX_LPT1 before it applies the settings, so the caller's
        // printer cannot leak in while a value set by the test survives. The arguments go in
        // unquoted, and the tests quote them for the shell themselves.
        std::string command = "cd " + shell_quoted(dir_.string()) + " && env -u TORVEX_LPT1 " + settings + " " +
                              shell_quoted(README_PROGRAM) + " " + arguments + " 2>&1 </dev/null";
        return torvex::readme::testing::run_command(command);
    }

    std::string read(const std::string& name) { return torvex::test::read_whole(dir_ / name); }

    // temp_ has to be declared before dir_, because members are initialised in that order and dir_
    // refers to its path.
    torvex::test::TempDir temp_{"readme-program"};
    const fs::path& dir_ = temp_.path();
};

TEST_F(ReadmeProgram, DumpShowsTheFinalScreen) {
    Outcome outcome = run("", "--keys 'RIGHT RIGHT' --dump");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out;
    std::istringstream lines(outcome.out);
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    // One title row, 23 text rows and a status row make 25. Two steps right cut "fi" from "first
    // line", row 4 is the first one past the text, and the status counts the 23 rows even though
    // the file has 3 lines.
    ASSERT_EQ(rows.size(), 25u) << outcome.out;
    EXPECT_EQ(rows[0].substr(0, 25), "       ReadMe Version 1.3");
    EXPECT_EQ(rows[1].substr(0, 9), "rst line ");
    EXPECT_EQ(rows[4].substr(0, 5), "     ");
    EXPECT_TRUE(rows[24].starts_with(" Lines (1 to 23) of 3 ")) << rows[24];
    EXPECT_NE(rows[24].find("\u2193\u2191\u2190\u2192 PgUp/Dn  Home/End   P-Print    ESC-Quit"), std::string::npos);
}

TEST_F(ReadmeProgram, KeysFromAFileAndExitCodes) {
    std::ofstream(dir_ / "keys.txt") << "DOWN\nESC\nDOWN\n";
    struct Case {
        const char* arguments;
        int exit_code;
        const char* output_part;
    };
    // Code 1 means the file was not found, code 2 a bad option, key script or missing terminal.
    // MISSING.DOC without keys still gives 1, so the file is looked for before a terminal is
    // demanded.
    const Case cases[] = {
        {"--keys @keys.txt --dump", 0, " Lines (1 to 23) of 3 "},
        {"--keys ESC --dump MISSING.DOC", 1, "File \"MISSING.DOC\" not found."},
        {"MISSING.DOC", 1, "File \"MISSING.DOC\" not found."},
        {"--keys 'DOWN PAGE'", 2, "unknown key \"PAGE\""},
        {"--keys @nokeys.txt", 2, "cannot open key script"},
        {"", 2, "needs a terminal"},
        {"--wide", 2, "unknown option --wide"},
    };
    for (const Case& c : cases) {
        Outcome outcome = run("", c.arguments);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.arguments << "\n" << outcome.out;
        EXPECT_NE(outcome.out.find(c.output_part), std::string::npos) << c.arguments << "\n" << outcome.out;
    }
}

TEST_F(ReadmeProgram, PrintsToTheSetDestination) {
    Outcome to_file = run("TORVEX_LPT1=lpt1.txt", "--keys 'P'");
    EXPECT_EQ(to_file.exit_code, 0) << to_file.out;
    EXPECT_EQ(read("lpt1.txt"), "first line\r\nsecond line\r\nthird line\r\n");

    // Both destinations are set here. The leading bar sends the text through a command, and the
    // capitals prove that it passed through tr.
    Outcome piped = run("TORVEX_LPT1=lpt1.txt", "--printer '|tr a-z A-Z > piped.txt' --keys 'P'");
    EXPECT_EQ(piped.exit_code, 0) << piped.out;
    EXPECT_EQ(read("piped.txt"), "FIRST LINE\r\nSECOND LINE\r\nTHIRD LINE\r\n");
    EXPECT_EQ(read("lpt1.txt"), "first line\r\nsecond line\r\nthird line\r\n");  // the option won

    // With no destination set and no programs to be found on PATH, printing fails. The failure is
    // shown on the screen, hence --dump, and does not change the exit code.
    Outcome none = run("PATH=/nonexistent-dir", "--keys P --dump");
    EXPECT_EQ(none.exit_code, 0) << none.out;
    EXPECT_NE(none.out.find(" Printer error: no printer: set TORVEX_LPT1"), std::string::npos) << none.out;
}

}  // namespace

// torvex-cli board new / show: the file a chain makes, what show lists per device, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_app.h"
#include "sim/simulated_board.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"

namespace torvex::cli {
namespace {

// The two streams are kept apart so that a test can look for listings in one and refusals in the
// other, and print the error text when a status is wrong.
struct CommandRun {
    int status;
    std::string out, err;
};

// Runs the command inside the test process with default global options. The arguments are taken by
// value because the word "board" is put in front of them, and the streams are read only after
// run_cli has returned.
CommandRun board(std::vector<std::string> args) {
    std::ostringstream out, err;
    CliContext context{GlobalOptions{}, out, err};
    args.insert(args.begin(), "board");
    const int status = run_cli(args, context);
    return {status, out.str(), err.str()};
}

class BoardCommandTest : public ::testing::Test {
protected:
    // Gives a name inside the fixture's own temporary directory, so the tests do not share files.
    std::string path(const char* name) const { return dir_.file(name); }
    test::TempDir dir_{"torvex-board-cmd"};
};

// The written file is read back through the simulator's loader, so the check covers what a later
// session would get and not just the command's output. The short names given on the command line
// must resolve to the full model names, in chain order.
TEST_F(BoardCommandTest, NewWritesTheChainInOrderAndShowListsIt) {
    const CommandRun made = board({"new", "--chain", "4210,5110,WXS07,26M08", "-o", path("b.board")});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    auto loaded = sim::load_board_file(path("b.board"));
    ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
    const sim::BoardDescription d = (*loaded)->description();
    ASSERT_EQ(d.devices.size(), 4u);
    EXPECT_EQ(d.operation, sim::ChainOperation::isp);
    const char* models[] = {"zanKMR4210", "zanKMR5110", "zanWXS07", "zanTRV26M08"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(*find_row_by_model(models[i]), d.devices[i].table_row);

    // The checksum column is the low 16 bits of the byte sum in hex: 489600 is 77880 hex, which
    // leaves 7880.
    const CommandRun shown = board({"show", path("b.board")});
    ASSERT_EQ(shown.status, kExitOk) << shown.err;
    // An erased zanKMR4210: 15360 ones, 1920 bytes of 0xFF, sum 489600 -> 7880.
    EXPECT_NE(shown.out.find("  1  zanKMR4210    ISP               off       7880      FFFFFFFFFFFFFFFFFFFF\n"),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("  4  zanTRV26M08"), std::string::npos);
    EXPECT_NE(shown.out.find("4 devices, ISP, cable looped, power on"), std::string::npos);
}

TEST_F(BoardCommandTest, ShowListsSecurityUesFlagsAndEvents) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the command opens it.
    std::ofstream(path("s.board")) << "operation jtag\ndevice 5110QN\nsecurity on\nues 0000BEEF\nnon-isp\n"
                                      "event short program pulse (program even): 79.004 ms of 80 ms, nothing changed\n";
    const CommandRun shown = board({"show", path("s.board")});
    ASSERT_EQ(shown.status, kExitOk) << shown.err;
    EXPECT_NE(shown.out.find("zanKMR5110QN  JTAG non-ISP      set"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("0000BEEF\n"), std::string::npos);
    EXPECT_NE(shown.out.find("     event: short program pulse (program even): 79.004 ms of 80 ms"), std::string::npos);
}

// The word OUT among the arguments is replaced by a path in the test's directory, which does not
// exist yet when the cases are listed.
struct Refusal {
    std::vector<std::string> args;
    int status;
    const char* message;
};

// Both bases are needed: one gives path() and the temporary directory, the other GetParam().
class BoardRefusalTest : public BoardCommandTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BoardRefusalTest, RefusesAndWritesNothing) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args)
        if (a == "OUT") a = path("out.board");
    const CommandRun r = board(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // A refusal must come before the output is created. This holds for the show case too, whose
    // file has to be absent for the open to fail.
    EXPECT_FALSE(std::filesystem::exists(path("out.board")));
}

// Wrong arguments end with the usage status, while a well-formed command that cannot open its file
// ends with the failed status. The empty name between two commas counts as an unknown model and is
// not skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardRefusalTest,
    ::testing::Values(Refusal{{"new", "--chain", "4210,9999", "-o", "OUT"}, kExitUsage, "unknown device model '9999'"},
                      Refusal{{"new", "--chain", "4210,,5110", "-o", "OUT"}, kExitUsage, "unknown device model ''"},
                      Refusal{{"new", "--chain", "4210,WXS07", "--jtag", "-o", "OUT"}, kExitUsage, "zanWXS07"},
                      Refusal{{"new", "--chain", "4210"}, kExitUsage, "-o FILE is missing"},
                      Refusal{{"new", "-o", "OUT"}, kExitUsage, "--chain M1,M2[,...] is missing"},
                      Refusal{{"paint"}, kExitUsage, "unknown subcommand"},
                      Refusal{{"show", "OUT"}, kExitFailed, "cannot open the board file"}),
    [](const auto& info) { return torvex::test::case_name(info.index, info.param.message); });

TEST_F(BoardCommandTest, AHundredDevicesFitAndOneMoreDoesNot) {
    std::string chain = "4210";
    // The loop starts at 1 because the first device is already in the text, so 99 more make
    // exactly 100. The second command adds one to the same chain.
    for (int i = 1; i < 100; ++i) chain += ",5110";
    EXPECT_EQ(board({"new", "--chain", chain, "-o", path("100.board")}).status, kExitOk);
    const CommandRun r = board({"new", "--chain", chain + ",4220", "-o", path("101.board")});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("at most 100"), std::string::npos);
}

// The first line is valid and the second is not, so the 2 in the message shows that lines are
// counted from 1.
TEST_F(BoardCommandTest, ShowOfABadFileNamesTheLine) {
    std::ofstream(path("bad.board")) << "device 4210\nsecurity sometimes\n";
    const CommandRun r = board({"show", path("bad.board")});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.err.find("bad.board:2: unknown security setting 'sometimes'"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace torvex::cli

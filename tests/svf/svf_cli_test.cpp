// torvex-cli svf on files: export refusals (an unnamed operation, a part without a TAP, a read-back row,
// the setup as its own output), a relative fuse file found beside the setup, a malformed file stopped
// with its line before the board is touched, and info counting without a port.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/cli_app.h"
#include "tests/cli/progress_frames.h"
#include "tests/support/temp_dir.h"

namespace torvex::cli {
namespace {

class SvfCli : public ::testing::Test {
protected:
    struct Run {
        int status;
        std::string out, err;
    };
    Run run(std::vector<std::string> args, bool terminal = false) {
        std::ostringstream out, err;
        CliContext context{{}, out, err, terminal, {}, {}};
        const int status = run_cli(args, context);
        return {status, out.str(), err.str()};
    }
    std::string jedec(const std::string& model) {
        const std::string file = temp_.file(model + ".jed");
        EXPECT_EQ(run({"jedec", "new", "--device", model, "--seed", "3", "-o", file}).status, 0);
        return file;
    }
    test::TempDir temp_{"torvex-svf-cli"};
};

struct Refusal {
    const char* rows;  // DEVICE OP per line; FILE is added for each row
    int status;
    const char* text;
};

const Refusal kRefusals[] = {
    {"4210 PV\n4210 PX\n", 2, "setup.dld:2: the operation 'PX' is invalid"},
    {"4210 PV\n26M08 PV\n", 1, "row 2: zanTRV26M08 has no JTAG path"},
    {"4210 C\n", 1, "row 1: Checksum reads the device back"},
    {"4210 RS\n", 1, "row 1: Read & Save reads the device back"},
    {"4210 PV\n4220 V\n", 1, "row 2: "},  // a zanKMR4210 file for a zanKMR4220 row
};

TEST_F(SvfCli, ExportRefusesWhatHasNoSvfFormAndWritesNothing) {
    const std::string file = jedec("4210");
    for (const Refusal& r : kRefusals) {
        std::string dld, rows = r.rows;
        std::istringstream lines(rows);
        for (std::string device, op; lines >> device >> op;) dld += device + "  " + op + "    " + file + " \r\n";
        const std::string setup = temp_.write("setup.dld", dld);
        const std::string svf = temp_.file("out.svf");
        const Run result = run({"svf", "export", setup, "-o", svf});
        EXPECT_EQ(result.status, r.status) << r.rows << result.err;
        EXPECT_NE(result.err.find(r.text), std::string::npos) << r.rows << result.err;
        EXPECT_FALSE(std::filesystem::exists(svf)) << r.rows;
    }
}

TEST_F(SvfCli, ExportRefusesToWriteOverItsSetup) {
    const std::string setup = temp_.write("setup.dld", "4210  E    \r\n");
    const std::string before = test::read_whole(setup);
    const Run result = run({"svf", "export", setup, "-o", setup});
    EXPECT_EQ(result.status, 2);  // an output that is an input: refused before anything runs
    EXPECT_NE(result.err.find("the output " + setup + " is the setup " + setup), std::string::npos) << result.err;
    EXPECT_EQ(test::read_whole(setup), before);
}

TEST_F(SvfCli, ExportFindsARelativeFuseFileBesideTheSetup) {
    jedec("4210");  // in the setup's folder, not in the test's current one
    const std::string setup = temp_.write("setup.dld", "4210  PV    4210.jed \r\n");
    const Run result = run({"svf", "export", setup, "-o", temp_.file("out.svf")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(temp_.file("out.svf")));
}

TEST_F(SvfCli, AMalformedFileStopsWithItsLineBeforeTheBoardIsTouched) {
    const std::string board = temp_.file("b.board");
    ASSERT_EQ(run({"board", "new", "--chain", "4210", "--jtag", "-o", board}).status, 0);
    const std::string before = test::read_whole(board);
    const std::string svf =
        temp_.write("bad.svf", "STATE RESET;\nSIR 5 TDI (03);\nRUNTEST 80000 TCK;\nSDR 8 TDI (1FF);\n");
    const Run result = run({"--port", "sim:" + board, "svf", "play", svf});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("bad.svf:4: TDI: the value has bits set beyond its 8 bits"), std::string::npos)
        << result.err;
    EXPECT_EQ(test::read_whole(board), before);
}

TEST_F(SvfCli, InfoCountsWithoutAPort) {
    const std::string svf =
        temp_.write("i.svf", "FREQUENCY 1E6 HZ;\nSTATE RESET;\nSDR 32 TDI (0) TDO (1);\nRUNTEST 1000 TCK;\n");
    const Run result = run({"--port", "sim:/nonexistent.board", "svf", "info", svf});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("4 statements, 1 scans with TDO compares, 32 scan bits, 1043 TCK cycles, minimum run "
                              "time 0.001 s"),
              std::string::npos)
        << result.out;
}

// svf play on a terminal: the statements played as one share that rises to 100% and stays; the rest of
// what it says is what it says without a terminal.
TEST_F(SvfCli, PlayShowsItsProgressOnATerminal) {
    const std::string board = temp_.file("j.board");
    ASSERT_EQ(run({"board", "new", "--chain", "4210,5110", "--jtag", "-o", board}).status, 0);
    const std::string setup = temp_.write("j.dld", "4210 PV " + jedec("4210") + "\n5110 PV " + jedec("5110") + "\n");
    const std::string svf = temp_.file("j.svf");
    ASSERT_EQ(run({"svf", "export", setup, "-o", svf}).status, 0);
    const Run plain = run({"--port", "sim:" + board, "svf", "play", svf});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Run shown = run({"--port", "sim:" + board, "svf", "play", svf}, true);
    ASSERT_EQ(shown.status, 0) << shown.err;
    const test::ProgressFrames f = test::progress_frames(shown.out);
    ASSERT_GE(f.frames.size(), 2u) << shown.out;
    EXPECT_EQ(f.frames.front().rfind("SVF statement 1 of ", 0), 0u) << f.frames.front();
    EXPECT_TRUE(std::is_sorted(f.shares.begin(), f.shares.end()));
    EXPECT_EQ(f.shares.back(), 100) << f.frames.back();
    EXPECT_TRUE(f.kept.back());
    EXPECT_EQ(f.rest, plain.out);
}

}  // namespace
}  // namespace torvex::cli

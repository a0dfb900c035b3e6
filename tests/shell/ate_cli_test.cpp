// torvex-cli ate replay on a copy of the demo board: the messages, the counts at the end and the exit
// status, the progress line on a terminal only, and the refused arguments.
#include <gtest/gtest.h>
#include <algorithm>

#include "tests/cli/progress_frames.h"
#include "tests/shell/demo_cli_fixture.h"

namespace torvex::shell::test {
namespace {

class AteReplayCli : public DemoCliFixture {
protected:
    CliRun replay(std::vector<std::string> args, bool terminal = false) {
        args.insert(args.begin(), {"ate", "replay"});
        return cli(args, std::nullopt, terminal);
    }
};

TEST_F(AteReplayCli, EveryExpectationMetIsExitZeroWithTheCounts) {
    dir.write("B0.tst", "1000H\n10C0H\n");
    dir.write("B1.tst", "N$ wait 10m\n1000H\n");
    const CliRun r = replay({dir.file("B.tst"), "--files", "2"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("End ATE Download: Successful."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("delay = 10ms"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ate replay: 2 file(s) played, 0 failed, 5 clocked vector(s) applied: successful\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("\033[K"), std::string::npos) << "no progress line off a terminal";
}

TEST_F(AteReplayCli, AMismatchIsExitOneAndNamesTheLine) {
    dir.write("B0.tst", "N$ first\n1000L\n");
    const CliRun r = replay({dir.file("B")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("SDO = H, expected L line = 2 vector # = 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ate replay: 1 file(s) played, 1 failed, 0 clocked vector(s) applied: failed\n"),
              std::string::npos)
        << r.out;
}

TEST_F(AteReplayCli, AMissingFileIsExitOne) {
    const CliRun r = replay({dir.file("NONE")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is not found or invalid."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0 file(s) played, 1 failed"), std::string::npos) << r.out;
}

TEST_F(AteReplayCli, OnATerminalTheProgressLineFollowsTheLines) {
    std::string file;
    for (int i = 0; i < 10000; ++i) file += "1000H\n";
    dir.write("P0.tst", file);
    const CliRun r = replay({dir.file("P")}, true);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The lines of the file as the share; frames within a tenth of a second of the last are left out.
    const torvex::test::ProgressFrames f = torvex::test::progress_frames(r.out);
    ASSERT_FALSE(f.frames.empty()) << r.out;
    EXPECT_TRUE(std::is_sorted(f.shares.begin(), f.shares.end())) << r.out;
    EXPECT_EQ(f.frames.back(), dir.file("P0.tst") + " (file 1 of 1), line 10000 of 10000 (100%)") << r.out;
    EXPECT_TRUE(f.kept.back());
}

TEST_F(AteReplayCli, BadArgumentsAreExitTwoBeforeAnythingRuns) {
    const std::vector<std::vector<std::string>> refused{
        {}, {"B", "--files"}, {"B", "--files", "5001"}, {"B", "--files", "x"}, {"B", "--count", "2"}, {""}};
    for (const auto& args : refused) {
        const CliRun r = replay(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]) << r.err;
        EXPECT_EQ(r.out.find("ATE Download"), std::string::npos);
    }
}

}  // namespace
}  // namespace torvex::shell::test

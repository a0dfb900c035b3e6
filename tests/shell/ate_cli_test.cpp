// torvex-cli ate replay on a copy of the demo board: the messages, the counts at the end and the exit
// status, the progress line on a terminal only, and the refused arguments.
#include <gtest/gtest.h>
#include <algorithm>

#include "tests/cli/progress_frames.h"
#include "tests/shell/demo_cli_fixture.h"

namespace torvex::shell::test {
namespace {

// Runs the replay command on small vector files written to the fixture's directory and checks its
// exit status and its text. The replay helper puts the two command words before the arguments of a
// test. The status tells three outcomes apart: 0 when the expectations are met, 1 when a file
// fails or is not found, and 2 when the arguments are refused.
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
    // A file that is not found counts as failed but not as played.
    EXPECT_NE(r.out.find("0 file(s) played, 1 failed"), std::string::npos) << r.out;
}

// One share for the whole replay: a file's lines within its share of the files, rising from file to file
// and ending at 100% on the last line of the last file.
TEST_F(AteReplayCli, OnATerminalTheProgressLineFollowsTheLinesOfEveryFile) {
    std::string file;
    for (int i = 0; i < 10000; ++i) file += "1000H\n";
    for (const int files : {1, 3}) {
        for (int k = 0; k < files; ++k) dir.write("P" + std::to_string(k) + ".tst", file);
        const CliRun r = replay({dir.file("P"), "--files", std::to_string(files)}, true);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // Frames within a tenth of a second of the last are left out.
        const torvex::test::ProgressFrames f = torvex::test::progress_frames(r.out);
        ASSERT_FALSE(f.frames.empty()) << r.out;
        EXPECT_TRUE(std::is_sorted(f.shares.begin(), f.shares.end())) << r.out;
        const std::string of = " of " + std::to_string(files);
        for (std::size_t k = 0; k + 1 < f.frames.size(); ++k) {
            const std::size_t at = f.frames[k].find("(file ");
            if (at == std::string::npos) continue;
            const int shown_file = std::stoi(f.frames[k].substr(at + 6));
            // File n (1-based) of N starts at (n - 1) / N of the whole.
            EXPECT_GE(f.shares[k], 100 * (shown_file - 1) / files) << f.frames[k];
            EXPECT_LT(f.shares[k], 100 * shown_file / files + 1) << f.frames[k];
        }
        EXPECT_EQ(f.frames.back(), dir.file("P" + std::to_string(files - 1) + ".tst") + " (file " +
                                       std::to_string(files) + of + "), line 10000 of 10000 (100%)")
            << r.out;
        EXPECT_TRUE(f.kept.back());
    }
}

TEST_F(AteReplayCli, BadArgumentsAreExitTwoBeforeAnythingRuns) {
    // In order: no name, an option without its value, a count of 5001, a count that is no number,
    // an unknown option and an empty name.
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

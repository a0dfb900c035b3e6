// Tester vectors replayed by `torvex-cli ate replay` through --port rbb: and xvc: against `board serve`:
// vectors generated from the stream of a chain program and verify the served board (the board file the
// server saves verifies every row, read directly), and the same vectors fail, exit 1, on a served board
// with a weak fuse, naming the line that compares it.
#include <gtest/gtest.h>

#include "tests/interop/cable_loop.h"

namespace torvex::test {
namespace {

class AteCableLoop : public ServedChainTest {
protected:
    void SetUp() override {
        ServedChainTest::SetUp();
        // The stream is built on a copy of the board, so that the served one starts erased.
        const std::string copy = dir_.write("build.board", read_whole(board_));
        const std::string stream = dir_.file("chain.isp");
        const Finished built =
            cli({"--port", "sim:" + copy, "stream", "build", write_setup(dir_, chain_), "-o", stream});
        ASSERT_EQ(built.status, 0) << built.output;
        const Finished generated =
            cli({"ate", "generate", "--tester", "zanpattern", "--source", stream, "--out", base_});
        ASSERT_EQ(generated.status, 0) << generated.output;
    }
    Finished replay(const ServedBoard& served) const {
        return cli({"--port", port_of(served), "ate", "replay", base_}, 300000);
    }

    std::string base_ = dir_.file("VEC");
};

TEST_P(AteCableLoop, ReplayedVectorsProgramTheServedBoard) {
    ServedBoard served(board_, GetParam().protocol);
    ASSERT_GT(served.port(), 0) << served.process().output();
    const Finished replayed = replay(served);
    EXPECT_EQ(replayed.status, 0) << replayed.output.substr(0, 4000);
    EXPECT_NE(replayed.output.find("End ATE Download: Successful."), std::string::npos) << replayed.output;
    EXPECT_EQ(served.stop(), 0) << served.process().output();
    for (std::size_t i = 0; i < chain_.size(); ++i) {
        const Finished v =
            cli({"--port", "sim:" + board_, "op", "verify", "--pos", std::to_string(i + 1), dir_.file(chain_[i].file)});
        EXPECT_EQ(v.status, 0) << chain_[i].model << "\n" << v.output;
    }
}

TEST_P(AteCableLoop, AWeakFuseOnTheServedBoardFailsTheReplay) {
    // Fuse 0 of the first device reads programmed at the high level: the blank check after the erase sees it.
    std::string board = read_whole(board_);
    const std::size_t device = board.find("\ndevice ");
    ASSERT_NE(device, std::string::npos);
    board.insert(board.find('\n', device + 1) + 1, "weak-fuse 0\n");
    dir_.write("loop.board", board);
    ServedBoard served(board_, GetParam().protocol);
    ASSERT_GT(served.port(), 0) << served.process().output();
    const Finished replayed = replay(served);
    EXPECT_EQ(replayed.status, 1) << replayed.output.substr(0, 4000);
    EXPECT_NE(replayed.output.find("SDO = L, expected H line = "), std::string::npos)
        << replayed.output.substr(0, 4000);
    EXPECT_NE(replayed.output.find("End ATE Download: Failed."), std::string::npos);
    EXPECT_EQ(served.stop(), 0) << served.process().output();
}

INSTANTIATE_TEST_SUITE_P(
    Cables, AteCableLoop,
    ::testing::Values(
        CableLoopCase{"rbb_isp_every_family", "--remote-bitbang", "rbb:", false, {"4210", "5110", "26M08", "WXS07"}},
        CableLoopCase{"rbb_jtag", "--remote-bitbang", "rbb:", true, {"4210", "5110QN"}},
        CableLoopCase{"xvc_jtag", "--xvc", "xvc:", true, {"4210", "5110QN"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::test

// The proof that the stream is right: on simulated boards, a chain programmed by the stream holds every
// file's map and verifies device by device, and a chain programmed device by device verifies by the
// stream.
#include <gtest/gtest.h>

#include "tests/stream/stream_rig.h"

namespace torvex::stream::test {
namespace {

// Runs each chain of the table both ways round: once the stream programs the board and the device
// operations check it, once the device operations program it and the stream checks it. The fixture
// turns the model names into the rows a StreamRig builds its board from and into the specs its
// working file is written from, so board and stream agree position by position. A separate test
// follows the security request of single files through to the fuses of the simulated chips.
struct ChainCase {
    const char* name;
    std::vector<std::string> models;  // device list names, position 1 first
    bool jtag;
};

const ChainCase kChains[] = {
    {"isp_every_family", {"4210", "26M08", "WXS07", "5110", "4240"}, false},
    {"jtag_with_user_code_part", {"4210", "5110QN", "5120"}, true},
    {"single_4210", {"4210"}, false},
    {"kmr6320x_alone", {"6320X"}, false},
    // 6320X mode: one data half per row group, the other rows walked through twice as many groups.
    {"kmr6320x_with_4210", {"4210", "6320X"}, false},
    {"kmr6320x_with_6310", {"6320X", "6310", "5110"}, false},
    {"kmr6320x_with_trv_wxs", {"6320X", "26M08", "WXS07"}, false},
};

class CrossPathTest : public ::testing::TestWithParam<ChainCase> {
protected:
    // Each name is looked up and dereferenced unchecked, so a model added to kChains must be one
    // that find_build_device knows.
    std::vector<int> rows() const {
        std::vector<int> out;
        for (const std::string& m : GetParam().models) out.push_back(*find_build_device(m));
        return out;
    }
    // The seed goes up by one per position (3, 4, 5 and so on), so two chips of the same model
    // still get specs that differ, and data that lands in a neighbour can show as wrong fuses.
    std::vector<RowSpec> specs(const std::string& token) const {
        std::vector<RowSpec> out;
        std::uint64_t seed = 3;
        for (const std::string& m : GetParam().models) out.push_back({m, token, seed++});
        return out;
    }
};

TEST_P(CrossPathTest, StreamProgrammedChainVerifiesDeviceByDevice) {
    StreamRig rig(rows(), GetParam().jtag);
    const std::string working = rig.working_file(specs("PV"));
    ASSERT_EQ(rig.op(EngineOp::stream_build, working), result::kOk) << rig.holder->problem;
    ASSERT_EQ(rig.op(EngineOp::stream_run), result::kOk) << "failing step " << rig.holder->failing_step;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty event list.
    EXPECT_TRUE(rig.board->events().empty()) << rig.board->events().front().text;
    for (int p = 1; p <= static_cast<int>(GetParam().models.size()); ++p) {
        EXPECT_EQ(rig.wrong_fuses(p, true), 0u) << "position " << p;
        // Positions count from 1 but rig.files from 0, hence p - 1.
        EXPECT_EQ(rig.device_op(EngineOp::verify, p, rig.files[static_cast<std::size_t>(p - 1)]), result::kOk)
            << "position " << p;
    }
    EXPECT_EQ(rig.op(EngineOp::stream_verify), result::kOk);
}

TEST_P(CrossPathTest, DeviceByDeviceProgrammedChainVerifiesByTheStream) {
    StreamRig rig(rows(), GetParam().jtag);
    // Written before the loop because the device operations take their files from rig.files; the
    // stream is built from the same working file only after the chips are programmed.
    const std::string working = rig.working_file(specs("V"));
    for (int p = 1; p <= static_cast<int>(GetParam().models.size()); ++p)
        ASSERT_EQ(rig.device_op(EngineOp::program_and_verify, p, rig.files[static_cast<std::size_t>(p - 1)]),
                  result::kOk)
            << "position " << p;
    ASSERT_EQ(rig.op(EngineOp::stream_build, working), result::kOk) << rig.holder->problem;
    EXPECT_EQ(rig.op(EngineOp::stream_verify), result::kOk) << "failing step " << rig.holder->failing_step;
    EXPECT_EQ(rig.op(EngineOp::stream_run), result::kOk) << "a verify-only stream played by Run";
}

TEST(StreamSecurity, TheFilesRequestSetsTheSecurityFuseAfterTheChainVerified) {
    StreamRig rig({1, 17, 1}, false);
    const std::string working =
        rig.working_file({{"4210", "PV", 3, true, 1}, {"26M08", "PV", 4, true, 1}, {"4210", "PV", 5, true, 0}});
    ASSERT_EQ(rig.op(EngineOp::stream_build, working), result::kOk) << rig.holder->problem;
    const TurboStream& s = *rig.holder->stream();
    // Three chips at 5 instruction bits give 15, although the third file asks for no security:
    // that chip still has its place in the shift.
    EXPECT_EQ(s.steps[s.last_step()], 15) << "the security-fuse instruction for every chip";
    ASSERT_EQ(rig.op(EngineOp::stream_run), result::kOk);
    const auto devices = rig.board->description().devices;
    EXPECT_TRUE(devices[0].security);
    EXPECT_TRUE(devices[1].security) << "the zanTRV part programs its security row";
    EXPECT_FALSE(devices[2].security);
    EXPECT_EQ(rig.wrong_fuses(2, true), 0u);
}

INSTANTIATE_TEST_SUITE_P(Chains, CrossPathTest, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::stream::test

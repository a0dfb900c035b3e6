// The ISP-part test's comparison of a signature read with the device's identification text, and the
// programming pulses an erased-looking map still gets.
#include <gtest/gtest.h>

#include "engine/device/device_routines.h"
#include "tests/device/device_rig.h"
#include "tests/support/case_name.h"

namespace torvex::test {
namespace {

struct SignatureCase {
    int row;
    const char* signature;
    bool shows_id;
};

class SignatureTest : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTest, EndComparedWithTheIdText) {
    EXPECT_EQ(signature_shows_id(GetParam().signature, device_row(GetParam().row)), GetParam().shows_id)
        << GetParam().signature;
}

// Row 1 "0A7C4211" (32 bits); row 12 "0B51" (13 bits: only the last bit of its first digit counts);
// row 0 has an empty text, which every signature ends in.
INSTANTIATE_TEST_SUITE_P(
    Ids, SignatureTest,
    ::testing::Values(SignatureCase{1, "FFFFFFFFFFFF0A7C4211", true}, SignatureCase{1, "000000000000 0a7c4211", true},
                      SignatureCase{1, "FFFFFFFFFFFF0A7C4210", false}, SignatureCase{1, "FFFFFFFFFFFF1A7C4211", false},
                      SignatureCase{1, "7C4211", false}, SignatureCase{12, "FFFFFF0B51", true},
                      SignatureCase{12, "FFFFFFEB51", true}, SignatureCase{12, "FFFFFF1B51", false},
                      SignatureCase{12, "FFFFFF0B5F", false}, SignatureCase{12, "FFFFFFFFFF", false},
                      SignatureCase{0, "0123", true}),
    [](const auto& info) { return torvex::test::case_name(info.index, info.param.signature); });

// A zanKMR5110 whose signature register answers its 13-bit ID is not programmed.
TEST(NonIsp, ThirteenBitIdIsRecognised) {
    sim::BoardDescription b = board_of_rows({12}, false);
    b.devices[0].non_isp = true;
    Rig rig(std::move(b));
    TempDir dir;
    EXPECT_EQ(rig.run(EngineOp::check_file, 1, dir.file("none.jed")), result::kNotIspDevice);
    Rig isp(board_of_rows({12}, false));
    EXPECT_EQ(isp.run(EngineOp::check_file, 1, dir.file("none.jed")), result::kFileNotFound);
}

// Counts the waits that are program and erase pulses of one device.
class PulseCounter final : public Clock {
public:
    PulseCounter(Clock& inner, const DeviceEntry& device) : inner_(inner), device_(device) {}
    std::uint32_t now_ms() override { return inner_.now_ms(); }
    void wait_ms(std::uint32_t ms) override {
        if (ms == device_.program_pulse_ms) ++program;
        if (ms == device_.erase_pulse_ms) ++erase;
        inner_.wait_ms(ms);
    }
    int program = 0;
    int erase = 0;

private:
    Clock& inner_;
    const DeviceEntry& device_;
};

struct PulseCase {
    int row;
    int program_pulses;
};

class AllOnesMapTest : public ::testing::TestWithParam<PulseCase> {};

// A map with nothing to program: zanKMR parts still pulse the even halves of rows 1, P1 + 1 and
// P1 + P2 + 1 (and never an odd half); the other families pulse nothing. One erase each.
TEST_P(AllOnesMapTest, PulsesOnlyTheRowsThatAreAlwaysProgrammed) {
    const DeviceEntry& device = device_row(GetParam().row);
    TempDir dir;
    FuseBuffer ones;
    ones.fill(0xFF);
    const std::string file = dir.file("ones.jed");
    write_fuse_file(file, device, ones, false, 0);
    sim::SimulatedBoard board(board_of_rows({GetParam().row}, false));
    PulseCounter clock(board, device);
    Engine engine(board, clock);
    install_device_operations(engine);
    engine.select_lpt_port(1);
    ASSERT_EQ(engine.get_daisychain_elements(), result::kOk);
    EXPECT_EQ(engine.dl_win_down(kStatus, kData, 1, static_cast<int>(EngineOp::program_and_verify), file), result::kOk);
    EXPECT_EQ(clock.program, GetParam().program_pulses);
    EXPECT_EQ(clock.erase, 1);
}

INSTANTIATE_TEST_SUITE_P(Families, AllOnesMapTest,
                         ::testing::Values(PulseCase{1, 3}, PulseCase{25, 3}, PulseCase{12, 3}, PulseCase{17, 0},
                                           PulseCase{18, 0}));

}  // namespace
}  // namespace torvex::test

// The XVC client against the served board's XVC session in process: shifts split to what getinfo
// offers, the chain scanned and programmed through them, settck's period used to hold the pulses in TCK
// cycles, and a peer that lies (a bit flipped, an answer short, late, or a connection dropped during a
// shift) never making an operation succeed.
#include <gtest/gtest.h>

#include "engine/device/device_operations.h"
#include "engine/engine.h"
#include "port/internal/xvc_protocol.h"
#include "port/xvc_cable.h"
#include "sim/serve/xvc.h"
#include "sim/simulated_board.h"
#include "tests/support/cable_problem.h"
#include "tests/support/fuse_file.h"
#include "tests/support/session_link.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

sim::BoardDescription jtag_board() {
    sim::BoardDescription board;
    board.operation = sim::ChainOperation::jtag;
    for (const char* model : {"zanKMR4210", "zanKMR5110QN"})
        board.devices.push_back(sim::erased_device(*find_row_by_model(model)));
    return board;
}

struct Rig {
    explicit Rig(PeerFaults faults = {}) : board(jtag_board()), session(board) {
        auto link = std::make_unique<SessionLink>(session, faults);
        seen = link.get();
        auto opened = XvcCable::open(std::move(link), board);
        if (!opened) {
            open_error = opened.error().text;
            return;
        }
        cable = std::move(*opened);
        engine = std::make_unique<Engine>(*cable);
        install_device_operations(*engine);
        engine->select_lpt_port(1);
    }
    EngineResult program_and_verify(const std::string& file) {
        const EngineResult scan = engine->get_daisychain_elements();
        if (scan != result::kOk) return scan;
        return engine->dl_win_down(0x379, 0x378, 1, static_cast<int>(EngineOp::program_and_verify), file);
    }

    sim::SimulatedBoard board;
    sim::XvcSession session;
    SessionLink* seen = nullptr;
    std::unique_ptr<XvcCable> cable;
    std::unique_ptr<Engine> engine;
    std::string open_error;
};

std::string fuse_file(const TempDir& dir) {
    return random_fuse_file(dir, "map.jed", "zanKMR4210", 5);
}

TEST(XvcCable, ShiftsAreCutToWhatGetinfoOffersAndTheChainProgramsThroughThem) {
    TempDir dir("torvex-xvc-cable");
    for (const std::uint32_t n : {2u, 6u, 2048u}) {
        Rig rig({.info = "xvcServer_v1.0:" + std::to_string(n) + "\n"});
        ASSERT_TRUE(rig.cable) << rig.open_error;
        EXPECT_EQ(rig.cable->offered_bytes(), n);
        EXPECT_EQ(rig.cable->tck_period_ns(), sim::kXvcTckPeriodNs);
        EXPECT_EQ(rig.program_and_verify(fuse_file(dir)), result::kOk) << "N " << n;
        EXPECT_EQ(rig.board.events().size(), 0u) << rig.board.events().front().text;  // every pulse long enough
        // "shift:", the count, then TMS and TDI: never more than N bytes of them.
        EXPECT_LE(rig.seen->largest_message(), 10 + n) << "N " << n;
        EXPECT_GT(rig.cable->counts().cycles / rig.cable->counts().shifts, n >= 2048 ? 64u : 0u)
            << "cycles per round trip";
    }
}

TEST(XvcCable, AGetinfoAnswerThatIsNoneIsRefusedWithWhatItSaid) {
    for (const std::string info :
         {"xvcServer_v1.1:2048\n", "xvcServer_v1.0:1\n", "xvcServer_v1.0:20x\n", "xvcServer_v1.0:99999999999\n"}) {
        Rig rig({.info = info});
        EXPECT_FALSE(rig.cable) << info;
        EXPECT_NE(rig.open_error.find("getinfo was answered"), std::string::npos) << rig.open_error;
    }
}

struct LieCase {
    const char* name;
    PeerFaults faults;
    EngineResult result;  // what program and verify gives
    const char* problem;  // in the cable's problem, empty when the cable cannot tell
};

class XvcLies : public ::testing::TestWithParam<LieCase> {};

TEST_P(XvcLies, NeverMakeAnOperationSucceed) {
    TempDir dir("torvex-xvc-lies");
    Rig rig(GetParam().faults);
    ASSERT_TRUE(rig.cable) << rig.open_error;
    const EngineResult r = rig.program_and_verify(fuse_file(dir));
    EXPECT_NE(r, result::kOk);
    EXPECT_EQ(r, GetParam().result);
    expect_cable_problem(rig.cable->problem(), GetParam().problem);
}

// Answers 0 and 1 are getinfo's and settck's; the scan's shifts follow, then the programming's.
INSTANTIATE_TEST_SUITE_P(
    Peers, XvcLies,
    ::testing::Values(
        LieCase{"flipped_scan_bits", {.flip_from_answer = 2}, result::kUnrecognizedDevice, ""},
        LieCase{"flipped_verify_bits", {.flip_from_answer = 700}, result::kVerifyFailed, ""},
        LieCase{"short_answer", {.short_answer = 300}, result::kNoCable, "closed the connection during a shift"},
        LieCase{"no_answer", {.no_answer = 400}, result::kNoCable, "did not answer a shift"},
        LieCase{"dropped_mid_shift", {.drop_at_message = 200}, result::kNoCable, "it refuses shifts of that size"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::test

// The remote_bitbang client against the served board's session in process: an ISP chain of every family
// and a JTAG chain programmed and verified through it, never more than 255 reads in flight, and a peer that
// lies (answers flipped, short, late, a connection dropped) never making an operation succeed.
#include <gtest/gtest.h>

#include "engine/device/device_operations.h"
#include "engine/engine.h"
#include "port/internal/rbb_protocol.h"
#include "port/rbb_cable.h"
#include "sim/serve/remote_bitbang.h"
#include "sim/simulated_board.h"
#include "tests/support/cable_problem.h"
#include "tests/support/fuse_file.h"
#include "tests/support/session_link.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

sim::BoardDescription board_of(std::initializer_list<const char*> models, bool jtag) {
    sim::BoardDescription board;
    board.operation = jtag ? sim::ChainOperation::jtag : sim::ChainOperation::isp;
    for (const char* model : models) board.devices.push_back(sim::erased_device(*find_row_by_model(model)));
    return board;
}

struct Rig {
    Rig(sim::BoardDescription description, PeerFaults faults = {}) : board(std::move(description)), session(board) {
        auto owned = std::make_unique<SessionLink>(session, faults);
        link = owned.get();
        cable = std::make_unique<RbbCable>(std::move(owned), board);
        engine = std::make_unique<Engine>(*cable);
        install_device_operations(*engine);
        engine->select_lpt_port(1);
    }
    EngineResult program_and_verify(int position, const std::string& file) {
        const EngineResult scan = engine->get_daisychain_elements();
        if (scan != result::kOk) return scan;
        return engine->dl_win_down(0x379, 0x378, static_cast<std::int16_t>(position),
                                   static_cast<int>(EngineOp::program_and_verify), file);
    }

    sim::SimulatedBoard board;
    sim::RemoteBitbang session;
    SessionLink* link = nullptr;
    std::unique_ptr<RbbCable> cable;
    std::unique_ptr<Engine> engine;
};

std::string fuse_file(const TempDir& dir, const char* model) {
    return random_fuse_file(dir, std::string(model) + ".jed", model, 9);
}

TEST(RbbCable, ChainsOfEveryKindProgramThroughItWithAtMost255ReadsInFlight) {
    TempDir dir("torvex-rbb-cable");
    struct Chain {
        std::initializer_list<const char*> models;
        bool jtag;
    };
    for (const Chain& chain : {Chain{{"zanKMR4210", "zanKMR5110", "zanTRV26M08", "zanWXS07"}, false},
                               Chain{{"zanKMR4210", "zanKMR5110QN"}, true}}) {
        Rig rig(board_of(chain.models, chain.jtag));
        int position = 0;
        for (const char* model : chain.models) {
            ++position;
            EXPECT_EQ(rig.program_and_verify(position, fuse_file(dir, model)), result::kOk) << model;
        }
        EXPECT_EQ(rig.board.events().size(), 0u) << rig.board.events().front().text;
        EXPECT_LE(rig.link->most_owed(), rbb::kMaxOutstandingReads);
        // A round trip for each register read and each wait (the read-back before it), none per bit.
        EXPECT_LE(rig.cable->counts().round_trips, rig.cable->counts().flushes + rig.cable->counts().waits);
        EXPECT_LT(rig.cable->counts().round_trips * 16, rig.cable->counts().reads) << "round trips per read";
        EXPECT_EQ(rig.cable->problem(), "");
    }
}

// A thousand samples in one flush: the reads go out 255 at a time ahead of their answers, and each
// sample gets its own (an ISP zanKMR4210 in idle shows its code 0x01, then the zeros shifted in).
TEST(RbbCable, ReadsArePipelinedToTheBoundAndNoFurther) {
    Rig rig(board_of({"zanKMR4210"}, false));
    Cable& cable = *rig.cable;
    cable.write(0x378, 0x00);  // ispEN asserted
    std::vector<std::size_t> numbers;
    for (int i = 0; i < 1000; ++i) {
        numbers.push_back(cable.sample(0x379));
        cable.write(0x378, 0x02);
        cable.write(0x378, 0x00);
    }
    const auto answers = cable.flush();
    ASSERT_EQ(answers.size(), 1000u);
    EXPECT_EQ(rig.link->most_owed(), rbb::kMaxOutstandingReads);
    for (int i = 0; i < 16; ++i) EXPECT_EQ((answers[numbers[i]] & 0x40) != 0, i == 0) << "bit " << i;
    EXPECT_EQ(rig.cable->counts().reads, 1000u);
    EXPECT_LT(rig.cable->counts().round_trips, 1000u / 64);
}

struct LieCase {
    const char* name;
    PeerFaults faults;
    EngineResult result;
    const char* problem;
};

class RbbLies : public ::testing::TestWithParam<LieCase> {};

TEST_P(RbbLies, NeverMakeAnOperationSucceed) {
    TempDir dir("torvex-rbb-lies");
    Rig rig(board_of({"zanKMR4210"}, false), GetParam().faults);
    const EngineResult r = rig.program_and_verify(1, fuse_file(dir, "zanKMR4210"));
    EXPECT_EQ(r, GetParam().result);
    expect_cable_problem(rig.cable->problem(), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, RbbLies,
    ::testing::Values(LieCase{"flipped_scan_reads", {.flip_from_answer = 0}, result::kUnrecognizedDevice, ""},
                      LieCase{"flipped_verify_reads", {.flip_from_answer = 300}, result::kReadProtected, ""},
                      LieCase{"short_answer", {.short_answer = 150}, result::kNoCable, "closed the connection with"},
                      LieCase{"no_answer", {.no_answer = 150}, result::kNoCable, "did not answer"},
                      LieCase{"dropped", {.drop_at_message = 100}, result::kNoCable, "unanswered"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::test

// The closed loop: vectors generated from the stream of a chain, replayed through the cable on a
// simulated board (one file, or split into many files played in turn), leave every device verifying
// against its fuse file by the one-device operation; the same set on a board with one weak device
// fails at a line that compares SDO, and the messages name the file and the line (split sets too: each
// continuation file has to rebuild the address the blank check has reached).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "ate/generator.h"
#include "ate/replay.h"
#include "port/xvc_cable.h"
#include "sim/serve/xvc.h"
#include "tests/stream/stream_rig.h"
#include "tests/support/queued_cable.h"
#include "tests/support/session_link.h"

namespace torvex::ate {
namespace {

using stream::test::RowSpec;
using stream::test::StreamRig;

struct TextSink final : MessageSink {
    void show_message(std::string_view shown) override { text += shown; }
    std::string text;
};

struct LoopCase {
    const char* name;
    std::vector<std::string> models;  // device list names, position 1 first
    bool jtag;
    std::int32_t max_per_file;  // 0: one file
};

// The split sets break at different groups: inside the blank check (whose last group reads the first
// device's first row), at the row groups, or only a few times.
const LoopCase kLoops[] = {
    // Every family: zanKMR parts, the zanTRV part with its slow clock, the zanWXS part.
    {"isp_every_family_one_file", {"4210", "26M08", "WXS07", "5110", "4240"}, false, 0},
    {"isp_every_family_split", {"4210", "26M08", "WXS07", "5110", "4240"}, false, 20000},
    {"isp_every_family_split_fine", {"4210", "26M08", "WXS07", "5110", "4240"}, false, 7000},
    {"isp_every_family_split_coarse", {"4210", "26M08", "WXS07", "5110", "4240"}, false, 70000},
    // JTAG: zanKMR parts only, the user-code part among them.
    {"jtag_one_file", {"4210", "5110QN", "5120"}, true, 0},
    {"jtag_split", {"4210", "5110QN", "5120"}, true, 5000},
    {"jtag_split_coarse", {"4210", "5110QN", "5120"}, true, 30000},
};

std::vector<int> rows_of(const std::vector<std::string>& models) {
    std::vector<int> rows;
    for (const std::string& m : models) rows.push_back(*stream::find_build_device(m));
    return rows;
}

std::vector<RowSpec> program_rows(const std::vector<std::string>& models) {
    std::vector<RowSpec> specs;
    std::uint64_t seed = 11;
    for (const std::string& m : models) specs.push_back({m, "PV", seed++});
    return specs;
}

// The vector files of the rig's stream, built from its setup; the number written.
int generate_set(StreamRig& rig, const LoopCase& c, const std::string& base) {
    const std::string working = rig.working_file(program_rows(c.models));
    EXPECT_EQ(rig.op(EngineOp::stream_build, working), result::kOk) << rig.holder->problem;
    const stream::TurboStream* built = rig.holder->stream();
    if (built == nullptr) return 0;
    VectorOptions options{.tester = Tester::zanpattern, .max_per_file = c.max_per_file};
    options.timestamp = "Tue Dec 22 10:00:00 2026";
    const VectorCounts counts = generate_vectors(*built, options, vector_file_naming(base, Tester::zanpattern));
    EXPECT_EQ(counts.result, result::kOk) << counts.problem;
    return counts.files;
}

ReplayOutcome replay(Engine& engine, const std::string& base, int files, TextSink& messages) {
    engine.set_message_sink(&messages);
    const ReplayOutcome outcome = run_ate_replay(engine, {.base_name = base, .files = files, .progress = {}});
    engine.set_message_sink(nullptr);
    return outcome;
}

std::string line_of(const std::string& path, std::size_t number) {
    std::ifstream in(path);
    std::string line;
    for (std::size_t n = 0; n < number && std::getline(in, line);) ++n;
    return line;
}

// The chain's rig and the vector set generated from its stream.
class VectorSetTest : public ::testing::TestWithParam<LoopCase> {
protected:
    void SetUp() override {
        const LoopCase& c = GetParam();
        rig_ = std::make_unique<StreamRig>(rows_of(c.models), c.jtag);
        base_ = rig_->dir.file("BOARD1");
        files_ = generate_set(*rig_, c, base_);
        ASSERT_GT(files_, 0);
    }
    std::unique_ptr<StreamRig> rig_;
    std::string base_;
    int files_ = 0;
};

class ClosedLoopTest : public VectorSetTest {};

TEST_P(ClosedLoopTest, ReplayedVectorsLeaveEveryDeviceVerifying) {
    const LoopCase& c = GetParam();
    StreamRig& rig = *rig_;
    const std::string& base = base_;
    const int files = files_;
    if (c.max_per_file > 0) {
        EXPECT_GT(files, 2) << "the set is split";
    }
    TextSink messages;
    const ReplayOutcome outcome = replay(rig.engine, base, files, messages);
    EXPECT_TRUE(outcome.successful) << messages.text.substr(0, 4000);
    EXPECT_EQ(outcome.files_played, files);
    EXPECT_TRUE(rig.board->events().empty()) << rig.board->events().front().text;
    for (int p = 1; p <= static_cast<int>(c.models.size()); ++p) {
        EXPECT_EQ(rig.wrong_fuses(p, true), 0u) << "position " << p;
        EXPECT_EQ(rig.device_op(EngineOp::verify, p, rig.files[static_cast<std::size_t>(p - 1)]), result::kOk)
            << "position " << p;
    }
}

class WeakDeviceTest : public VectorSetTest {};

TEST_P(WeakDeviceTest, FailsAtTheLineThatComparesIt) {
    const LoopCase& c = GetParam();
    const std::string& base = base_;
    const int files = files_;
    sim::BoardDescription weak = torvex::test::board_of_rows(rows_of(c.models), c.jtag);
    weak.devices[0].weak_fuses.push_back(0);  // reads programmed at the high level: the blank check sees it
    sim::SimulatedBoard board(std::move(weak));
    Engine engine(board, board);
    engine.select_lpt_port(1);
    TextSink messages;
    const ReplayOutcome outcome = replay(engine, base, files, messages);
    // The first mismatch names the file and the line; files after it may fail too, since the failed
    // file stopped short of programming its rows.
    EXPECT_FALSE(outcome.successful);
    EXPECT_GE(outcome.files_failed, 1);
    const std::size_t mismatch = messages.text.find("SDO = L, expected H line = ");
    ASSERT_NE(mismatch, std::string::npos) << messages.text.substr(0, 4000);
    const std::size_t number = std::stoul(messages.text.substr(mismatch + 27));
    const std::string fail_line = "ATE Download: Fail From File ";
    const std::size_t fail = messages.text.find(fail_line, mismatch);
    ASSERT_NE(fail, std::string::npos);
    const std::string file =
        messages.text.substr(fail + fail_line.size(), messages.text.find(":\r\n", fail) - fail - fail_line.size());
    const std::string line = line_of(file, number);
    ASSERT_EQ(line.size(), 5u) << file << ":" << number;
    EXPECT_EQ(line[4], 'H') << file << ":" << number << " is the line that compares SDO: " << line;
    EXPECT_EQ(messages.text.find("End ATE Download: Failed.\r\n"), messages.text.size() - 27);
}

// Through a cable that queues (answering as remote_bitbang does on an ISP chain, as XVC does on a JTAG
// chain), the weak device's replay says what the one at the port said up to its first failed file: the
// same mismatch at the same line and vector, every message before it the same. (What follows may differ:
// through the queue the steps up to the next wait were driven before the mismatch was seen.)
TEST_P(WeakDeviceTest, ThroughAQueuedCableSaysTheSame) {
    const LoopCase& c = GetParam();
    const std::string& base = base_;
    const int files = files_;
    struct Run {
        ReplayOutcome outcome;
        TextSink messages;
    };
    auto run = [&](bool queued) {
        sim::BoardDescription weak = torvex::test::board_of_rows(rows_of(c.models), c.jtag);
        weak.devices[0].weak_fuses.push_back(0);
        sim::SimulatedBoard board(std::move(weak));
        torvex::test::QueuedCable cable(board, board,
                                        c.jtag ? Cable::Sampling::at_next_clock : Cable::Sampling::as_taken);
        ImmediateCable at_once(board, board);
        Engine engine(queued ? static_cast<Cable&>(cable) : at_once);
        engine.select_lpt_port(1);
        Run r;
        r.outcome = replay(engine, base, files, r.messages);
        if (queued) {
            EXPECT_LT(cable.flushes() * 8, static_cast<std::size_t>(r.outcome.vectors)) << "a flush per block";
        }
        return r;
    };
    const Run direct = run(false);
    const Run queued = run(true);
    EXPECT_FALSE(queued.outcome.successful);
    EXPECT_GE(queued.outcome.files_failed, 1);
    // Up to the end of the first failed file's line.
    auto first_failure = [](const std::string& text) {
        const std::size_t at = text.find("ATE Download: Fail From File ");
        return at == std::string::npos ? text : text.substr(0, text.find('\n', at) + 1);
    };
    const std::string want = first_failure(direct.messages.text);
    const std::string got = first_failure(queued.messages.text);
    ASSERT_NE(want.find("SDO = L, expected H line = "), std::string::npos) << want.substr(0, 2000);
    EXPECT_TRUE(got == want) << "through the queue:\n"
                             << got.substr(got.size() > 600 ? got.size() - 600 : 0) << "\nat the port:\n"
                             << want.substr(want.size() > 600 ? want.size() - 600 : 0);
}

// The JTAG chain's vectors through an XVC client to the board's XVC session, whose answers lie: a replay
// that a lying peer interrupted or misled never passes, and a cable that failed is named.
struct LieCase {
    const char* name;
    torvex::test::PeerFaults faults;
    const char* said;  // in the messages
};

class ReplayThroughALyingPeer : public ::testing::TestWithParam<LieCase> {};

TEST_P(ReplayThroughALyingPeer, NeverPasses) {
    const LoopCase c = kLoops[4];  // jtag_one_file
    StreamRig rig(rows_of(c.models), c.jtag);
    const std::string base = rig.dir.file("BOARD1");
    const int files = generate_set(rig, c, base);
    ASSERT_EQ(files, 1);
    sim::SimulatedBoard served(torvex::test::board_of_rows(rows_of(c.models), c.jtag));
    sim::XvcSession session(served);
    auto opened = XvcCable::open(std::make_unique<torvex::test::SessionLink>(session, GetParam().faults), served);
    ASSERT_TRUE(opened.has_value()) << opened.error().text;
    Engine engine(**opened);
    engine.select_lpt_port(1);
    TextSink messages;
    const ReplayOutcome outcome = replay(engine, base, files, messages);
    EXPECT_FALSE(outcome.successful);
    EXPECT_NE(messages.text.find(GetParam().said), std::string::npos) << messages.text.substr(0, 3000);
    EXPECT_NE(messages.text.find("End ATE Download: Failed."), std::string::npos);
}

// Answers 0 and 1 are getinfo's and settck's; the vectors' shifts follow (some 1200 of them).
INSTANTIATE_TEST_SUITE_P(
    Peers, ReplayThroughALyingPeer,
    ::testing::Values(LieCase{"flipped_bits", {.flip_from_answer = 300}, "SDO = "},
                      LieCase{"short_answer", {.short_answer = 300}, "the cable failed: the XVC server"},
                      LieCase{"no_answer", {.no_answer = 600}, "the cable failed: the XVC server"},
                      LieCase{"dropped_mid_shift", {.drop_at_message = 900}, "it refuses shifts of that size"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Chains, ClosedLoopTest, ::testing::ValuesIn(kLoops),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Chains, WeakDeviceTest, ::testing::ValuesIn(kLoops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::ate

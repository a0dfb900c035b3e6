// The FT232H cable against the simulated FT232H in front of the simulated board: ISP chains of every
// family and a JTAG chain programmed and verified through it with every pulse held; every SDO bit read
// equals what the parallel port reads on a twin board; answers never outgrow the receive FIFO (and an
// encoder told a larger FIFO than the chip has hangs it, which is caught); a chip that lies never makes
// an operation succeed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/device/device_operations.h"
#include "engine/engine.h"
#include "jedec/jedec_reader.h"
#include "port/ftdi_cable.h"
#include "sim/ftdi/simulated_ft232h.h"
#include "sim/simulated_board.h"
#include "tests/support/cable_problem.h"
#include "tests/support/case_name.h"
#include "tests/support/fuse_file.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

// Builds a simulated board and drives the same engine over it by two routes: Rig goes through
// FtdiCable and a simulated FT232H, PortRig through the board's own port. In both, an SdoRecorder
// sits between engine and cable and collects the SDO bits, so two rigs given the same operations
// in the same order can be compared bit for bit. Each rig's run() scans the chain before its
// operation. The FIFO test bypasses the engine and drives the cable directly; the last test never
// gets past opening it.
sim::BoardDescription board_of(const std::vector<const char*>& models, bool jtag) {
    sim::BoardDescription board;
    board.operation = jtag ? sim::ChainOperation::jtag : sim::ChainOperation::isp;
    // The lookup result is dereferenced unchecked, so each name must be a model the device table
    // holds. Push order is chain order: the first model is position 1 in run().
    for (const char* model : models) board.devices.push_back(sim::erased_device(*find_row_by_model(model)));
    return board;
}

// Every SDO bit the engine got, flush by flush, from the cable it wraps.
class SdoRecorder final : public Cable {
public:
    explicit SdoRecorder(Cable& inner) : inner_(inner) {}
    void write(std::uint16_t address, std::uint8_t value) override { inner_.write(address, value); }
    std::size_t sample(std::uint16_t address) override { return inner_.sample(address); }
    std::span<const std::uint8_t> flush() override {
        const auto answers = inner_.flush();
        // Keeps one bool per answer, in flush order and across flushes, so the sequence covers
        // everything since the rig was built. The bits are copied here; the span itself goes on to
        // the engine untouched.
        for (const std::uint8_t a : answers) sdo.push_back((a & kStatusSdo) != 0);
        return answers;
    }
    Clock& clock() override { return inner_.clock(); }
    void chain_is_jtag(bool jtag) override { inner_.chain_is_jtag(jtag); }
    std::string problem() const override { return inner_.problem(); }
    std::vector<bool> sdo;

private:
    Cable& inner_;
};

// Member order matters: the chip and the cable refer to the board, the recorder to the cable and
// the engine to the recorder. Destruction runs in reverse, so each goes before what it refers to.
struct Rig {
    explicit Rig(sim::BoardDescription description, sim::Ft232hOptions chip_options = {},
                 FtdiLayout layout = FtdiLayout{})
        : board(std::move(description)) {
        auto link = std::make_unique<sim::SimulatedFt232h>(board, chip_options);
        // The raw pointer is taken before the link moves into the cable, which owns the chip from
        // then on; use it only while the cable lives.
        chip = link.get();
        auto opened = FtdiCable::open(std::move(link), board, layout);
        EXPECT_TRUE(opened) << opened.error();
        // A constructor cannot use ASSERT_*, so a failed open leaves cable, recorder and engine
        // null. Tests therefore assert rig.cable before anything else.
        if (!opened) return;
        cable = std::move(*opened);
        recorder = std::make_unique<SdoRecorder>(*cable);
        engine = std::make_unique<Engine>(*recorder);
        install_device_operations(*engine);
        engine->select_lpt_port(1);
    }
    // Position counts from 1. A failed scan is returned as the result and the operation is not
    // started, so a caller sees one code for either stage.
    EngineResult run(int position, EngineOp op, const std::string& file) {
        const EngineResult scan = engine->get_daisychain_elements();
        if (scan != result::kOk) return scan;
        return engine->run_operation(static_cast<std::int16_t>(position), op, file);
    }

    sim::SimulatedBoard board;
    sim::SimulatedFt232h* chip = nullptr;
    std::unique_ptr<FtdiCable> cable;
    std::unique_ptr<SdoRecorder> recorder;
    std::unique_ptr<Engine> engine;
};

// The same operations on the board's own port.
struct PortRig {
    explicit PortRig(sim::BoardDescription description)
        : board(std::move(description)), cable(board, board), recorder(cable), engine(recorder) {
        install_device_operations(engine);
        engine.select_lpt_port(1);
    }
    EngineResult run(int position, EngineOp op, const std::string& file) {
        const EngineResult scan = engine.get_daisychain_elements();
        if (scan != result::kOk) return scan;
        return engine.run_operation(static_cast<std::int16_t>(position), op, file);
    }
    sim::SimulatedBoard board;
    ImmediateCable cable;
    SdoRecorder recorder;
    Engine engine;
};

// The fuses a read-back file holds (its header names the file and the time, which differ).
std::vector<bool> fuses_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A named copy, because the span handed to the reader must not point into a temporary string.
    const std::string bytes = text.str();
    const JedecRead read =
        read_jedec_file(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::vector<bool> fuses;
    // An unreadable file gives an empty vector, and two of those compare equal; callers must check
    // for emptiness before trusting a match.
    if (read.result != result::kOk) return fuses;
    for (std::uint32_t n = 0; n < read.image.fuse_count; ++n) fuses.push_back(read.image.fuses.get(n));
    return fuses;
}

struct ChainCase {
    const char* name;
    std::vector<const char*> models;
    bool jtag;
};

class FtdiChains : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FtdiChains, ProgramVerifyAndReadBackAsTheParallelPortDoesBitForBit) {
    TempDir dir("torvex-ftdi-cable");
    const ChainCase& c = GetParam();
    Rig rig(board_of(c.models, c.jtag));
    ASSERT_TRUE(rig.cable);
    // The twin has its own board, so neither rig sees what the other programmed. Both get the same
    // fuse file and the same order of operations, which keeps the recorded streams aligned.
    PortRig twin(board_of(c.models, c.jtag));
    int position = 0;
    for (const char* model : c.models) {
        ++position;
        const std::string file = random_fuse_file(dir, std::string(model) + ".jed", model, 11);
        EXPECT_EQ(rig.run(position, EngineOp::program_and_verify, file), result::kOk) << model;
        EXPECT_EQ(twin.run(position, EngineOp::program_and_verify, file), result::kOk) << model;
        const std::string back = dir.file("back.jed"), twin_back = dir.file("twin.jed");
        EXPECT_EQ(rig.run(position, EngineOp::read_and_save, back), result::kOk) << model;
        EXPECT_EQ(twin.run(position, EngineOp::read_and_save, twin_back), result::kOk) << model;
        const std::vector<bool> read_back = fuses_of(back);
        EXPECT_FALSE(read_back.empty()) << model;
        EXPECT_TRUE(read_back == fuses_of(twin_back)) << model << ": the read-back differs";
        EXPECT_TRUE(read_back == fuses_of(file)) << model << ": the read-back is not the fuse file";
    }
    EXPECT_EQ(rig.cable->problem(), "");
    // front() is evaluated only when the expectation fails, which is when there is an event to
    // show.
    EXPECT_TRUE(rig.board.events().empty()) << rig.board.events().front().text;
    // Lengths first: an extra or missing sample stops the test here instead of showing up as a
    // wrong bit.
    ASSERT_EQ(rig.recorder->sdo.size(), twin.recorder.sdo.size());
    EXPECT_TRUE(rig.recorder->sdo == twin.recorder.sdo) << "an SDO bit differs from the parallel port's";
    EXPECT_FALSE(rig.chip->hung());
    EXPECT_LE(rig.chip->counts().most_unread, 1024u);
    EXPECT_EQ(rig.chip->counts().bad_commands, 1u) << "only the 0xAA of the open";
    // Round trips come with the engine's flushes and waits (and the FIFO's cuts), never with its bits.
    const FtdiCounts& counts = rig.cable->counts();
    // The division rounds down and the 1 covers the remainder: 3 flushes, 2 waits and 2500 answer
    // bytes allow 3 + 2 + 2 + 1 = 8 round trips.
    EXPECT_LE(counts.round_trips, counts.flushes + counts.waits + counts.answer_bytes / 1024 + 1);
    // Fewer than one round trip per 16 clocks; a cable that went to the chip for each bit would
    // fail here.
    EXPECT_LT(counts.round_trips * 16, rig.cable->encoder_counts().clocks);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, FtdiChains,
    ::testing::Values(ChainCase{"isp every family", {"zanKMR4210", "zanKMR5110", "zanTRV26M08", "zanWXS07"}, false},
                      ChainCase{"jtag", {"zanKMR4210", "zanKMR5110QN"}, true}),
    [](const auto& info) { return case_name(info.index, info.param.name); });

struct FifoCase {
    const char* name;
    std::size_t told_fifo_bytes;  // what the encoder is told the chip holds (the chip holds 1024)
    bool hangs;
};

class FtdiFifo : public ::testing::TestWithParam<FifoCase> {};

// 20000 samples each answered by the clock after it: 2500 answer bytes in one flush.
TEST_P(FtdiFifo, AnswersCutAtTheChipsFifoNeverHangItAndOverAskingIsCaught) {
    FtdiLayout layout;
    layout.receive_fifo_bytes = GetParam().told_fifo_bytes;
    Rig rig(board_of({"zanKMR4210"}, true), {}, layout);
    ASSERT_TRUE(rig.cable);
    Cable& cable = *rig.cable;
    // No scan runs in this test, so the chain kind is set by hand before the first write.
    cable.chain_is_jtag(true);
    cable.write(0x378, 0x00);
    for (int i = 0; i < 20000; ++i) {
        // The sample comes before the clock's rising write, with the levels unchanged, so one
        // clock command can both shift and read.
        cable.sample(0x379);
        cable.write(0x378, 0x02);
        cable.write(0x378, 0x00);
    }
    const auto answers = cable.flush();
    // Holds in the hanging case too: a failed cable still returns one answer per sample, which
    // makes answers[0] below valid.
    EXPECT_EQ(answers.size(), 20000u);
    // Told 4096, the encoder sees no need to cut 2500 answer bytes, and they overrun the chip's
    // 1024.
    EXPECT_EQ(rig.chip->hung(), GetParam().hangs);
    if (GetParam().hangs) {
        EXPECT_NE(cable.problem().find("the USB write would never finish"), std::string::npos) << cable.problem();
        EXPECT_EQ(answers[0], 0) << "a failed cable answers nothing";
    } else {
        EXPECT_EQ(cable.problem(), "");
        EXPECT_LE(rig.chip->counts().most_unread, 1024u);
        // 2500 bytes cut at 1024 are 1024 + 1024 + 452, hence three.
        EXPECT_EQ(rig.cable->counts().round_trips, 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(Fifo, FtdiFifo,
                         ::testing::Values(FifoCase{"told the chips fifo", 1024, false},
                                           FifoCase{"told four times too much", 4096, true}),
                         [](const auto& info) { return case_name(info.index, info.param.name); });

struct LieCase {
    const char* name;
    sim::Ft232hFaults faults;
    const char* problem;  // what the cable says, or "" when the engine's own checks catch the lie
};

class FtdiLies : public ::testing::TestWithParam<LieCase> {};

TEST_P(FtdiLies, NeverMakeAnOperationSucceed) {
    TempDir dir("torvex-ftdi-lies");
    Rig rig(board_of({"zanKMR4210"}, false), {.faults = GetParam().faults});
    ASSERT_TRUE(rig.cable);
    const std::string file = random_fuse_file(dir, "map.jed", "zanKMR4210", 5);
    // Any failure counts, whether the scan already rejects the chain or the operation fails later.
    EXPECT_NE(rig.run(1, EngineOp::program_and_verify, file), result::kOk);
    expect_cable_problem(rig.cable->problem(), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Chip, FtdiLies,
    ::testing::Values(LieCase{"flipped scan reads", {.flip_tdo_from = 0}, ""},
                      LieCase{"flipped verify reads", {.flip_tdo_from = 200}, ""},
                      LieCase{"an output pin that lies", {.flip_pin_from = 3}, "read its output pins as"},
                      LieCase{"short answer", {.short_answer = 40}, "a short read"},
                      LieCase{"late answer", {.late_answer = 40}, "did not answer within 1000 ms"}),
    [](const auto& info) { return case_name(info.index, info.param.name); });

// The chip is late from its very first answer, so open() itself must return the error and no cable
// comes into being.
TEST(FtdiOpen, AChipThatDoesNotAnswerAsAnMpsseIsRefused) {
    sim::SimulatedBoard board(board_of({"zanKMR4210"}, false));
    auto opened =
        FtdiCable::open(std::make_unique<sim::SimulatedFt232h>(board, sim::Ft232hOptions{.faults = {.late_answer = 0}}),
                        board, FtdiLayout{});
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("the simulated FT232H did not answer within"), std::string::npos) << opened.error();
}

}  // namespace
}  // namespace torvex::test

// A cable that fails part-way through (a network peer gone, an answer that cannot be trusted) fails the
// operation: whatever the engine read after it, the result is -5 and the cable's problem is kept.
#include "jedec/random_map.h"
#include "tests/device/device_rig.h"

namespace torvex::test {
namespace {

// An immediate cable that fails at its N-th flush: from then on nothing reaches the board and every
// sample answers 0x00, as the seam's contract has a failed backend do.
class FailingCable final : public Cable {
public:
    FailingCable(PortIo& port, Clock& clock, std::size_t fail_at) : inner_(port, clock), fail_at_(fail_at) {}
    void write(std::uint16_t address, std::uint8_t value) override {
        if (problem_.empty()) inner_.write(address, value);
    }
    std::size_t sample(std::uint16_t address) override {
        if (!problem_.empty()) {
            dead_.push_back(0);
            return dead_.size() - 1;
        }
        return inner_.sample(address);
    }
    std::span<const std::uint8_t> flush() override {
        if (problem_.empty() && ++flushes_ >= fail_at_) problem_ = "the peer closed the connection";
        if (!problem_.empty()) {
            answers_.assign(std::max(dead_.size(), kPlenty), 0);
            dead_.clear();
            return answers_;
        }
        return inner_.flush();
    }
    Clock& clock() override { return inner_.clock(); }
    std::string problem() const override { return problem_; }

private:
    static constexpr std::size_t kPlenty = 4096;
    ImmediateCable inner_;
    std::size_t fail_at_;
    std::size_t flushes_ = 0;
    std::vector<std::uint8_t> dead_, answers_;
    std::string problem_;
};

struct FailureCase {
    const char* name;
    EngineOp op;
    bool jtag;
};

class CableFailure : public ::testing::TestWithParam<FailureCase> {};

// The cable fails at every tenth flush of the operation in turn: never a success, always -5.
TEST_P(CableFailure, AnOperationOnACableThatFailsIsNoSuccess) {
    TempDir dir("torvex-cable-failure");
    const auto description = board_of_rows({*find_row_by_model("zanKMR4210")}, GetParam().jtag);
    const DeviceEntry& device = device_row(description.devices[0].table_row);
    const std::string file = dir.file("map.jed");
    write_fuse_file(file, device, random_fuse_map(device, 7), false, 0);
    int failed_runs = 0;
    for (std::size_t fail_at = 1; fail_at < 400; fail_at += 10) {
        sim::SimulatedBoard board(description);
        FailingCable cable(board, board, fail_at);
        Engine engine(cable);
        install_device_operations(engine);
        engine.select_lpt_port(1);
        const EngineResult scan = engine.get_daisychain_elements();
        const EngineResult r =
            scan != result::kOk ? scan : engine.dl_win_down(kStatus, kData, 1, static_cast<int>(GetParam().op), file);
        if (cable.problem().empty()) break;  // the operation needed fewer flushes: every point was tried
        EXPECT_EQ(r, result::kNoCable) << "failing at flush " << fail_at;
        EXPECT_EQ(engine.cable_problem(), "the peer closed the connection");
        ++failed_runs;
    }
    EXPECT_GT(failed_runs, 3);
}

INSTANTIATE_TEST_SUITE_P(Operations, CableFailure,
                         ::testing::Values(FailureCase{"program_isp", EngineOp::program_and_verify, false},
                                           FailureCase{"program_jtag", EngineOp::program_and_verify, true},
                                           FailureCase{"verify_jtag", EngineOp::verify, true},
                                           FailureCase{"checksum_jtag", EngineOp::checksum, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::test

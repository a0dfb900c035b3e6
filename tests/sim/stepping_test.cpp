// The chain with steady edges joined into long shift registers against the same chain stepping every
// device on every edge: driven alike through instruction loads, register shifts, actions held for a
// pulse, state commands, release and power loss, they must show the same SDO, states, events and fuses
// (dead devices in the middle of a run, devices driving high, weak fuses and noise included).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "boards.h"
#include "sim/simulated_board.h"

namespace torvex::sim::testing {
namespace {

struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    bool chance(std::uint32_t in_100) { return next() % 100 < in_100; }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    std::uint8_t bit() { return static_cast<std::uint8_t>(next() >> 31); }
};

constexpr std::uint16_t kData = 0x378, kStatus = 0x379;
constexpr std::uint8_t kSdi = 0x01, kSclk = 0x02, kMode = 0x04, kIspen = 0x08;

// The same board twice, one stepping every device on every edge, driven alike through the cable.
class Twins {
public:
    explicit Twins(const BoardDescription& board)
        : joined_(board, ChainStepping::joined), reference_(board, ChainStepping::per_device) {}

    void edge(std::uint8_t mode, std::uint8_t sdi) {
        const auto lines = static_cast<std::uint8_t>((mode ? kMode : 0) | (sdi ? kSdi : 0));
        for (std::uint8_t v : {lines, static_cast<std::uint8_t>(lines | kSclk), lines}) put(v);
        ++edges_;
        compare();
    }
    void wait_ms(std::uint32_t ms) {
        joined_.wait_ms(ms);
        reference_.wait_ms(ms);
    }
    // ISPEN high and low again: every device back to idle (Test-Logic-Reset).
    void release() {
        put(kIspen);
        put(0);
        compare();
    }

    std::string_view state(int position) const { return reference_.device_state(position); }

    // SDO for every MODE and SDI level (no clock edge), every device's state, the events so far; the fuses
    // now and then.
    void compare() {
        for (std::uint8_t lines : {0, 1, 4, 5}) {
            put(lines);
            ASSERT_EQ(joined_.read(kStatus), reference_.read(kStatus)) << "edge " << edges_ << ", lines " << +lines;
        }
        for (int p = 1; p <= joined_.device_count(); ++p)
            ASSERT_EQ(joined_.device_state(p), reference_.device_state(p)) << "edge " << edges_;
        ASSERT_EQ(joined_.events().size(), reference_.events().size()) << "edge " << edges_;
        for (std::size_t i = 0; i < joined_.events().size(); ++i) {
            ASSERT_EQ(joined_.events()[i].time_us, reference_.events()[i].time_us);
            ASSERT_EQ(joined_.events()[i].text, reference_.events()[i].text);
        }
        ASSERT_EQ(joined_.clocks(), reference_.clocks());
        if (edges_ % 2048 == 0) compare_fuses();
    }
    void compare_fuses() {
        const BoardDescription joined = joined_.description(), reference = reference_.description();
        for (std::size_t i = 0; i < joined.devices.size(); ++i) {
            ASSERT_EQ(joined.devices[i].fuses, reference.devices[i].fuses) << "device " << i + 1 << ", edge " << edges_;
            ASSERT_EQ(joined.devices[i].security, reference.devices[i].security) << "device " << i + 1;
        }
    }
    std::uint64_t edges() const { return edges_; }
    bool powered() const { return reference_.powered(); }

private:
    void put(std::uint8_t v) {
        joined_.write(kData, v);
        reference_.write(kData, v);
    }

    SimulatedBoard joined_;
    SimulatedBoard reference_;
    std::uint64_t edges_ = 0;
};

// ISP work as a program would do it, but at random: opcodes for every device, register shifts of any
// length, actions held for short or full pulses, state commands, release and power loss.
void drive_isp(Twins& twins, int devices, Random& r, int rounds) {
    for (int round = 0; round < rounds && !::testing::Test::HasFatalFailure(); ++round) {
        if (r.chance(3)) twins.release();
        if (r.chance(10))
            for (int i = 0; i < 7; ++i) twins.edge(1, 0);  // to idle
        if (twins.state(1) == "shift") {
            for (int d = 0; d < devices; ++d) {
                const auto op = static_cast<std::uint8_t>(r.below(32));  // any of the 5-bit codes
                for (int b = 0; b < 5; ++b) twins.edge(0, static_cast<std::uint8_t>((op >> b) & 1u));
            }
        } else {
            const std::uint32_t bits = r.chance(50) ? r.below(8) : r.below(400);
            for (std::uint32_t i = 0; i < bits; ++i) twins.edge(0, r.bit());
            if (r.chance(40)) twins.wait_ms(r.below(120));
        }
        twins.edge(1, r.chance(95) ? 1 : 0);  // the next state, now and then idle
    }
}

// IEEE 1149.1 work: walks of the TAP with long stays in Shift-IR and Shift-DR, opcodes in the IR, waits in
// Run-Test/Idle.
void drive_jtag(Twins& twins, int devices, Random& r, int rounds) {
    for (int round = 0; round < rounds && !::testing::Test::HasFatalFailure(); ++round) {
        if (r.chance(2)) twins.release();
        const std::string_view state = twins.state(1);
        if (state == "Shift-IR" && r.chance(70)) {
            for (int d = 0; d < devices; ++d) {
                const auto op = static_cast<std::uint8_t>(r.below(32));  // any of the 5-bit codes
                for (int b = 0; b < 5; ++b) twins.edge(0, static_cast<std::uint8_t>((op >> b) & 1u));
            }
        } else if (state == "Shift-DR" || state == "Run-Test/Idle" || state.starts_with("Pause")) {
            const std::uint32_t bits = r.chance(30) ? r.below(4) : r.below(300);
            for (std::uint32_t i = 0; i < bits; ++i) twins.edge(0, r.bit());
            if (state == "Run-Test/Idle" && r.chance(50)) twins.wait_ms(r.below(120));
        }
        twins.edge(r.chance(45) ? 1 : 0, r.bit());
    }
}

struct SteppingCase {
    const char* name;
    std::vector<std::string_view> models;
    ChainOperation operation;
    std::vector<int> dead;  // chain positions that do not answer
    FloatLevel sdo_float;
    std::optional<std::uint64_t> power_lost_after_clock = {};
};

const SteppingCase kCases[] = {
    {"isp", {"4210", "5110", "WXS07", "26M08", "6310", "5140"}, ChainOperation::isp, {}, FloatLevel::high},
    {"isp-dead-middle", {"4210", "5110", "WXS07", "26M08", "6310"}, ChainOperation::isp, {3}, FloatLevel::noise},
    {"isp-dead-last", {"4210", "5110", "WXS07", "26M08"}, ChainOperation::isp, {4}, FloatLevel::low},
    // Power lost in the middle of the run, whatever is shifting then.
    {"isp-power-lost", {"4210", "5110", "WXS07", "26M08"}, ChainOperation::isp, {}, FloatLevel::noise, 30011},
    // Only the zanKMR parts have a TAP.
    {"jtag", {"4210", "5110", "4240", "6310", "7410"}, ChainOperation::jtag, {}, FloatLevel::high},
    {"jtag-dead-middle", {"4210", "5110", "4240", "6310", "7410"}, ChainOperation::jtag, {2, 4}, FloatLevel::noise},
    {"jtag-power-lost", {"4210", "5110", "4240"}, ChainOperation::jtag, {}, FloatLevel::noise, 50021},
};

void PrintTo(const SteppingCase& c, std::ostream* out) {
    *out << c.name;
}

class SteppingTest : public ::testing::TestWithParam<SteppingCase> {};

TEST_P(SteppingTest, JoinedRunsShowWhatSteppingEveryDeviceShows) {
    const SteppingCase& c = GetParam();
    BoardDescription board;
    board.operation = c.operation;
    board.sdo_float = c.sdo_float;
    board.power_lost_after_clock = c.power_lost_after_clock;
    for (std::string_view model : c.models) board.devices.push_back(erased_device(*find_row_by_model(model)));
    for (int p : c.dead) board.devices[static_cast<std::size_t>(p - 1)].no_answer = true;
    board.devices[1].non_isp = true;
    board.devices[0].weak_fuses = {0, 1, 2, 3, 40, 41, 100};
    for (std::uint32_t seed : {1u, 2u}) {
        Twins twins(board);
        Random r{seed * 2654435761u};
        if (c.operation == ChainOperation::isp)
            drive_isp(twins, static_cast<int>(c.models.size()), r, 500);
        else
            drive_jtag(twins, static_cast<int>(c.models.size()), r, 1500);
        twins.compare_fuses();
        if (HasFatalFailure()) return;
        EXPECT_GT(twins.edges(), 10000u);
        EXPECT_EQ(twins.powered(), !c.power_lost_after_clock.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, SteppingTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    std::erase(name, '-');
    return name;
});

}  // namespace
}  // namespace torvex::sim::testing

// One contract for every backend the engine can drive: a board with the cable plugged in and power on
// passes the cable and power tests at its port and at no other, and writes reach the data register only.
// Runs on the recording port, the simulated board and, when TORVEX_TEST_PPDEV names a node with a
// powered board on its cable, on real hardware.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/cable_tests.h"
#include "port/ppdev_port.h"
#include "port/recording_port.h"
#include "port/steady_clock.h"
#include "sim/simulated_board.h"

namespace torvex {
namespace {

struct Backend {
    std::unique_ptr<PortIo> port_owner;
    PortIo* port = nullptr;
    Clock* clock = nullptr;
    std::unique_ptr<Clock> clock_owner;
};

struct BackendCase {
    const char* name;
    std::function<std::optional<Backend>()> open;  // nullopt: not present here
};

std::optional<Backend> recording() {
    auto port = std::make_unique<RecordingPort>();
    port->set_responder([](std::uint16_t address, std::uint8_t last) -> std::uint8_t {
        if (address != 0x379) return 0x7F;
        return static_cast<std::uint8_t>(((last & kDataCableDrive) ? kStatusCableSense : 0) | kStatusPower);
    });
    Backend b;
    b.port = port.get();
    b.clock = port.get();
    b.port_owner = std::move(port);
    return b;
}

std::optional<Backend> simulated() {
    sim::BoardDescription description;
    description.devices.push_back(sim::erased_device(1));
    auto board = std::make_unique<sim::SimulatedBoard>(description);
    Backend b;
    b.port = board.get();
    b.clock = board.get();
    b.port_owner = std::move(board);
    return b;
}

std::optional<Backend> ppdev() {
    const char* node = std::getenv("TORVEX_TEST_PPDEV");
    if (!node || !*node) return std::nullopt;
    Backend b;
    b.port_owner = std::make_unique<PpdevPort>(std::string(node), nullptr);
    b.port = b.port_owner.get();
    b.clock_owner = std::make_unique<SteadyClock>();
    b.clock = b.clock_owner.get();
    return b;
}

class PortContract : public ::testing::TestWithParam<BackendCase> {};

TEST_P(PortContract, CableAndPowerOnLpt1Only) {
    auto backend = GetParam().open();
    if (!backend) GTEST_SKIP() << GetParam().name << " is not present (set TORVEX_TEST_PPDEV=/dev/parportN)";
    EngineContext context;
    for (int n = 1; n <= kLptPortCount; ++n) {
        const LptPort p = select_lpt_port(context, n);
        Signals s(*backend->port, *backend->clock, p.data_port, p.status_port);
        EXPECT_EQ(check_cable(s), n == 1) << "LPT" << n;
        EXPECT_EQ(cable_present_quick(s), n == 1) << "LPT" << n;
        if (n == 1) {
            EXPECT_TRUE(check_power(s));
        }
    }
}

TEST_P(PortContract, WaitsTakeAtLeastTheirTime) {
    auto backend = GetParam().open();
    if (!backend) GTEST_SKIP() << GetParam().name << " is not present";
    const std::uint32_t start = backend->clock->now_ms();
    delay_ms(*backend->clock, 12);
    EXPECT_GE(static_cast<std::uint32_t>(backend->clock->now_ms() - start), 12u);
}

INSTANTIATE_TEST_SUITE_P(Backends, PortContract,
                         ::testing::Values(BackendCase{"recording", recording}, BackendCase{"simulated", simulated},
                                           BackendCase{"ppdev", ppdev}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SteadyClock, WaitSpinsForRealTime) {
    SteadyClock clock;
    const auto before = std::chrono::steady_clock::now();
    clock.wait_ms(3);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2));
}

}  // namespace
}  // namespace torvex

// Signal primitives, timed waits and pulses: exact data-register writes and the virtual time they take.
#include "engine/signals.h"

#include <gtest/gtest.h>

#include "port/recording_port.h"

namespace torvex {
namespace {

// Compares the bytes that the clock primitives and pulse functions put on the data register with
// exact lists, and checks how much virtual time they and delay_ms take. A RecordingPort serves as
// both port and clock: writes are logged with a timestamp, and waits move its time_ms forward.
// Each case builds a fresh recorder, so bytes and time from an earlier one cannot leak in.
constexpr std::uint16_t kData = 0x378;
constexpr std::uint16_t kStatus = 0x379;

struct PrimitiveCase {
    const char* name;
    void (*run)(Signals&);
    std::vector<std::uint8_t> writes;
};

class Primitive : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitive, WritesItsSequenceAtOnce) {
    RecordingPort port;
    Signals s(port, port, kData, kStatus);
    GetParam().run(s);
    EXPECT_EQ(port.values_at(kData), GetParam().writes);
    EXPECT_EQ(port.writes().size(), GetParam().writes.size()) << "writes to another address";
    EXPECT_EQ(port.time_ms(), 0u);
    EXPECT_EQ(port.reads(), 0u);
    EXPECT_EQ(port.writes().back().value & kDataSclk, 0) << "every primitive leaves SCLK low";
}

// Bit 0x02 is the clock, 0x01 the data and 0x04 the mode line. In clock_1 the data bit is up
// before the clock rises (0x01, 0x03) and drops after it falls (0x01, 0x00). The two _mode
// variants leave 0x04 set at the end, while clock_mode_pulse clears it.
INSTANTIATE_TEST_SUITE_P(AllPrimitives, Primitive,
                         ::testing::Values(PrimitiveCase{"clock_0", clock_0, {0x00, 0x02, 0x00}},
                                           PrimitiveCase{"clock_1", clock_1, {0x01, 0x03, 0x01, 0x00}},
                                           PrimitiveCase{"clock_0_mode", clock_0_mode, {0x04, 0x06, 0x04}},
                                           PrimitiveCase{"clock_1_mode", clock_1_mode, {0x05, 0x07, 0x05, 0x04}},
                                           PrimitiveCase{"clock_pulse", clock_pulse, {0x02, 0x00}},
                                           PrimitiveCase{
                                               "clock_mode_pulse", clock_mode_pulse, {0x04, 0x06, 0x04, 0x00}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelayMs, WaitsOnTheClockOnlyForPositiveTimes) {
    struct Case {
        std::int32_t ms;
        std::uint64_t waited;
    };
    // A negative time must count as no wait; converted to an unsigned count, -5 would become an
    // enormous delay.
    for (const Case c : {Case{0, 0}, Case{-5, 0}, Case{1, 1}, Case{220, 220}}) {
        RecordingPort port;
        delay_ms(port, c.ms);
        EXPECT_EQ(port.time_ms(), c.waited) << c.ms;
        EXPECT_TRUE(port.writes().empty());
    }
}

TEST(Pulses, OneClockThenTheDevicesWidth) {
    const DeviceEntry& part = device_row(2);  // zanKMR4210x: 80 ms program, 220 ms erase, 0 ms verify
    struct Case {
        void (*pulse)(Signals&, const DeviceEntry&);
        std::uint64_t ms;
    };
    // One device row with three different widths exposes a pulse that picks the wrong one: erase
    // must take 220, not 80.
    for (const Case c : {Case{pulse_program, 80}, Case{pulse_erase, 220}, Case{pulse_verify, 0}}) {
        RecordingPort port;
        Signals s(port, port, kData, kStatus);
        c.pulse(s, part);
        EXPECT_EQ(port.values_at(kData), (std::vector<std::uint8_t>{0x02, 0x00}));
        EXPECT_EQ(port.time_ms(), c.ms);
        // For erase the last write is stamped 0 while the clock ends at 220, so the whole width
        // passes after SCLK is low again.
        EXPECT_EQ(port.writes().back().time_ms, 0u) << "the wait comes after the clock";
    }
    // Row 0 has no widths: no wait at all.
    RecordingPort port;
    Signals s(port, port, kData, kStatus);
    pulse_program(s, device_row(0));
    pulse_erase(s, device_row(0));
    // Both pulses share this recorder, so a zero total rules out a wait in either.
    EXPECT_EQ(port.time_ms(), 0u);
}

}  // namespace
}  // namespace torvex

// Timed waits and the pulse routines.
#include "engine/signals.h"

namespace torvex {

namespace {
// Provides the waits and the programming, erase and verify pulses. Each pulse clocks once, then
// waits the width given in the device's table entry.
constexpr int kShortDelaySpin = 10;      // delay_ms(0 or less)
constexpr int kVerifySettleSpin = 3000;  // after a verify pulse
}  // namespace

void short_spin(int iterations) {
    // The volatile counter keeps the compiler from removing the loop.
    volatile int counter = 0;
    for (int i = 0; i < iterations; ++i) counter = counter + 1;
}

void delay_ms(Clock& clock, std::int32_t ms) {
    if (ms <= 0) {
        short_spin(kShortDelaySpin);
        return;
    }
    clock.wait_ms(static_cast<std::uint32_t>(ms));
}

void pulse_program(Signals& s, const DeviceEntry& device) {
    clock_pulse(s);
    // A width of 0 skips the call, since delay_ms(0) would still spin briefly.
    if (device.program_pulse_ms != 0) delay_ms(s.clock(), device.program_pulse_ms);
}

void pulse_erase(Signals& s, const DeviceEntry& device) {
    clock_pulse(s);
    if (device.erase_pulse_ms != 0) delay_ms(s.clock(), device.erase_pulse_ms);
}

void pulse_verify(Signals& s, const DeviceEntry& device) {
    clock_pulse(s);
    if (device.verify_pulse_ms != 0) delay_ms(s.clock(), device.verify_pulse_ms);
    short_spin(kVerifySettleSpin);
}

}  // namespace torvex

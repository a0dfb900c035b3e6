// Selecting the port, and the cable and power tests.
#include "engine/cable_tests.h"

#include <array>

namespace torvex {

namespace {

// Records the chosen port in the engine's context, and judges cable and power from status bits
// read after the data lines are set. The tests use the Signals they are given, not the context.
// Each leaves the data lines at 0x00.
constexpr std::int32_t kCableSettleMs = 10;
constexpr std::int32_t kPowerSampleMs = 5;

bool cable_sense(std::uint8_t status) {
    return (status & kStatusCableSense) != 0;
}
bool power_sense(std::uint8_t status) {
    return (status & kStatusPower) != 0;
}

}  // namespace

LptPort select_lpt_port(EngineContext& context, int n) {
    const LptPort port = lpt_port(n);
    context.lpt_number = port.number;
    context.data_port = port.data_port;
    context.status_port = port.status_port;
    return port;
}

bool check_cable(Signals& s) {
    s.out(kDataCableDrive);
    delay_ms(s.clock(), kCableSettleMs);
    const bool driven = cable_sense(s.status());
    s.out(0x00);
    delay_ms(s.clock(), kCableSettleMs);
    const bool released = cable_sense(s.status());
    // Only a change counts, so either polarity passes and a sense bit stuck at 0 or 1 means no
    // cable.
    return driven != released;
}

bool check_power(Signals& s) {
    s.out(0x00);
    delay_ms(s.clock(), kPowerSampleMs);
    const bool first = power_sense(s.status());
    delay_ms(s.clock(), kPowerSampleMs);
    const bool second = power_sense(s.status());
    // Both samples must show power: 1 then 0 fails, as does 0 then 1.
    return first == second && second;
}

EngineResult test_cable_and_power(Signals& s) {
    if (!check_cable(s)) return result::kNoCable;
    if (!check_power(s)) return result::kNoPower;
    return result::kOk;
}

bool cable_present_quick(Signals& s) {
    s.out(0x05);
    s.out(0x00);
    s.out(kDataCableDrive);
    const std::uint8_t driven = s.status();
    s.out(0x00);
    const std::uint8_t released = s.status();
    // XOR leaves the bits that changed; unlike check_cable, no settling time is given.
    return ((driven ^ released) & kStatusCableSense) != 0;
}

}  // namespace torvex

// The doctor's clocks and TAP walks on the selected port.
#include "doctor/internal/probe.h"

namespace torvex::doctor {

namespace {

constexpr int kIdleClocks = 7;  // MODE-high clocks that reach idle (Test-Logic-Reset) from any state

std::uint8_t levels(std::uint8_t mode, std::uint8_t sdi) {
    return static_cast<std::uint8_t>((mode ? kDataMode : 0) | (sdi ? kDataSdi : 0));
}

}  // namespace

std::uint8_t Probe::sdo() {
    if (slow_) delay_ms(lines_.clock(), 1);
    return lines_.sdo() ? 1 : 0;
}

void Probe::set(std::uint8_t mode, std::uint8_t sdi) {
    lines_.out(levels(mode, sdi));
}

void Probe::clock(std::uint8_t mode, std::uint8_t sdi) {
    const std::uint8_t v = levels(mode, sdi);
    lines_.out(v);
    lines_.out(static_cast<std::uint8_t>(v | kDataSclk));
    lines_.out(v);
}

void Probe::clock_mode(std::uint8_t mode, int count) {
    for (int i = 0; i < count; ++i) clock(mode, 0);
}

Bits Probe::shift(const Bits& in, bool exit_on_last) {
    // Every SDO sample is taken before its clock and the answers come back in one flush, so that a cable
    // that batches (USB, a network) makes one round trip for the whole shift.
    std::vector<std::size_t> samples(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::uint8_t v = levels(exit_on_last && i + 1 == in.size() ? 1 : 0, in[i]);
        // The levels first: with MODE high an ISP device shows SDI on SDO, not its register.
        lines_.out(v);
        if (slow_) delay_ms(lines_.clock(), 1);
        samples[i] = lines_.sample();
        lines_.out(static_cast<std::uint8_t>(v | kDataSclk));
        lines_.out(v);
    }
    const std::span<const std::uint8_t> answers = lines_.flush();
    Bits out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = Signals::level(answers, samples[i]) ? 1 : 0;
    return out;
}

void Probe::fill(std::uint8_t level, std::size_t count, bool exit_on_last) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t v = levels(exit_on_last && i + 1 == count ? 1 : 0, level);
        lines_.out(v);
        lines_.out(static_cast<std::uint8_t>(v | kDataSclk));
        lines_.out(v);
    }
}

void Probe::isp_idle() {
    // No action is ever under way here, so the steps need none of the engine's waits.
    for (int i = 0; i < kIdleClocks; ++i) clock(1, 0);
    lines_.out(0x00);
}

void Probe::tap_reset_to_idle() {
    clock_mode(1, 5);
    clock_mode(0, 1);
}

void Probe::tap_idle_to_shift_dr() {
    clock_mode(1, 1);  // Select-DR
    clock_mode(0, 2);  // Capture-DR, Shift-DR
}

void Probe::tap_idle_to_shift_ir() {
    clock_mode(1, 2);  // Select-DR, Select-IR
    clock_mode(0, 2);  // Capture-IR, Shift-IR
}

void Probe::tap_exit_to_idle() {
    clock_mode(1, 1);  // Update
    clock_mode(0, 1);  // Run-Test/Idle
}

}  // namespace torvex::doctor

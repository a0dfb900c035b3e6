// The signal primitives every higher layer is built from, and the timed
// waits. A primitive is a fixed sequence of data-register writes; no primitive waits between its writes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "catalog/device_table.h"
#include "port/cable.h"
#include "port/lpt_cable.h"
#include "port/port_io.h"

namespace torvex {

// The two registers of the selected port on the cable (port/cable.h), with the clock the waits use.
// Writes and samples are queued; status() and sdo() are a sample flushed at once, for the reads whose
// answer decides what is written next. A read of many bits samples each before its clock and flushes
// once (sample(), then flush() and level()).
class Signals {
public:
    Signals(Cable& cable, std::uint16_t data_port, std::uint16_t status_port)
        : cable_(&cable), data_port_(data_port), status_port_(status_port) {}
    // A byte port that executes at once, on a cable of its own.
    Signals(PortIo& port, Clock& clock, std::uint16_t data_port, std::uint16_t status_port)
        : owned_(std::make_shared<ImmediateCable>(port, clock)),
          cable_(owned_.get()),
          data_port_(data_port),
          status_port_(status_port) {}

    void out(std::uint8_t value) { cable_->write(data_port_, value); }
    void out(std::span<const std::uint8_t> values) {
        for (std::uint8_t v : values) cable_->write(data_port_, v);
    }
    std::uint8_t status() {
        const std::size_t at = cable_->sample(status_port_);
        return cable_->flush()[at];
    }
    bool sdo() { return (status() & kStatusSdo) != 0; }

    // A status sample at this point of the queue; its number among those since the last flush.
    std::size_t sample() { return cable_->sample(status_port_); }
    // Everything queued to the wire; the samples' status bytes in order.
    std::span<const std::uint8_t> flush() { return cable_->flush(); }
    static bool level(std::span<const std::uint8_t> answers, std::size_t at) {
        return at < answers.size() && (answers[at] & kStatusSdo) != 0;
    }

    // Waits on it start once everything written before them is on the wire.
    Clock& clock() { return cable_->clock(); }
    Cable& cable() { return *cable_; }
    std::uint16_t data_port() const { return data_port_; }
    std::uint16_t status_port() const { return status_port_; }

private:
    std::shared_ptr<Cable> owned_;
    Cable* cable_;
    std::uint16_t data_port_;
    std::uint16_t status_port_;
};

// The write sequences of the primitives. Each ends with SCLK low.
namespace wave {
inline constexpr std::array<std::uint8_t, 3> kClock0{0x00, 0x02, 0x00};
inline constexpr std::array<std::uint8_t, 4> kClock1{0x01, 0x03, 0x01, 0x00};
inline constexpr std::array<std::uint8_t, 3> kClock0Mode{0x04, 0x06, 0x04};
inline constexpr std::array<std::uint8_t, 4> kClock1Mode{0x05, 0x07, 0x05, 0x04};
inline constexpr std::array<std::uint8_t, 2> kClockPulse{0x02, 0x00};
inline constexpr std::array<std::uint8_t, 4> kClockModePulse{0x04, 0x06, 0x04, 0x00};
}  // namespace wave

inline void clock_0(Signals& s) {
    s.out(wave::kClock0);
}  // SDI 0, MODE 0
inline void clock_1(Signals& s) {
    s.out(wave::kClock1);
}  // SDI 1, MODE 0; all lines low after
inline void clock_0_mode(Signals& s) {
    s.out(wave::kClock0Mode);
}  // SDI 0, MODE 1; MODE stays high
inline void clock_1_mode(Signals& s) {
    s.out(wave::kClock1Mode);
}  // SDI 1, MODE 1; MODE stays high
inline void clock_pulse(Signals& s) {
    s.out(wave::kClockPulse);
}  // SDI and MODE low
inline void clock_mode_pulse(Signals& s) {
    s.out(wave::kClockModePulse);
}  // MODE 1, SDI 0; all lines low after

// Waits at least `ms` milliseconds on the clock. For 0 or less only a short spin that costs no clock time.
void delay_ms(Clock& clock, std::int32_t ms);

// An empty counting loop of `iterations` rounds that the compiler keeps.
void short_spin(int iterations);

// One clock with SDI and MODE low, then the device's pulse width (verify: also a short spin).
void pulse_program(Signals& s, const DeviceEntry& device);
void pulse_erase(Signals& s, const DeviceEntry& device);
void pulse_verify(Signals& s, const DeviceEntry& device);

}  // namespace torvex

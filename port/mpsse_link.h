// The USB side of an FT232H / FT2232H channel in MPSSE mode: command bytes to the chip, answer bytes
// from it. libftdi1 is one side (port/ftdi_usb.h); the simulated FT232H (sim/ftdi/) is the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace torvex {

class MpsseLink {
public:
    virtual ~MpsseLink() = default;
    // Puts every byte on the USB; the error is the reason in one line (libftdi's text).
    virtual std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) = 0;
    // The answer bytes that have come, at most into.size(), waiting up to `wait_ms` for the first of
    // them; 0 when none came in that time.
    virtual std::expected<std::size_t, std::string> read(std::span<std::uint8_t> into, int wait_ms) = 0;
    // What the messages call the chip: "FT232H 0403:6014 serial FT5X2ABC", "simulated FT232H".
    virtual std::string name() const = 0;
};

}  // namespace torvex

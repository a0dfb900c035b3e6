// The data register as a cable that is no parallel port sees it: the levels written to LPT1, each write
// told as the change it makes (a rising TCK edge, new TMS/TDI levels, ISPEN), and the status byte a sample
// answers apart from SDO: the cable sense follows the drive bit (the connection is the cable), and the
// board's power is taken as on, since no such peer reports it.
#pragma once

#include <cstdint>

#include "port/cable.h"

namespace torvex {

struct LevelChange {
    bool rising = false;  // SCLK went from low to high: one clock with the new MODE and SDI
    bool lines = false;   // SCLK, MODE or SDI changed
    bool ispen = false;   // ISPEN changed
    bool tck = false, tms = false, tdi = false, ispen_high = false;  // the levels now
};

class WireLevels {
public:
    // A write to any other address changes nothing.
    LevelChange write(std::uint16_t address, std::uint8_t value) {
        using namespace cable_bits;
        if (address != kLpt1Data) return {};
        const std::uint8_t before = data_;
        data_ = value;
        constexpr std::uint8_t kLines = kSclk | kMode | kSdi;
        return {.rising = (value & kSclk) && !(before & kSclk),
                .lines = ((value ^ before) & kLines) != 0,
                .ispen = ((value ^ before) & kIspen) != 0,
                .tck = (value & kSclk) != 0,
                .tms = (value & kMode) != 0,
                .tdi = (value & kSdi) != 0,
                .ispen_high = (value & kIspen) != 0};
    }
    // The status byte without its SDO bit.
    std::uint8_t status(std::uint16_t address) const {
        using namespace cable_bits;
        if (address != kLpt1Status) return kNoCable;
        return static_cast<std::uint8_t>(((data_ & kSenseDrive) ? kSense : 0) | kPower);
    }
    std::uint8_t data() const { return data_; }

private:
    std::uint8_t data_ = cable_bits::kIspen | 0x10;  // the board left alone until the engine writes
};

}  // namespace torvex

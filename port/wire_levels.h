// The data register as a cable that is no parallel port sees it: the levels written to LPT1, each write
// told as the change it makes (a rising TCK edge, new TMS/TDI levels, ISPEN), and the status byte a sample
// answers apart from SDO: the cable sense follows the drive bit (the connection is the cable), and the
// board's power is taken as on, since no such peer reports it.
#pragma once

#include <cstdint>

#include "port/lpt_cable.h"

namespace torvex {

// The addresses a backend that is no parallel port answers at, and what another port's status shows.
inline constexpr std::uint16_t kLpt1Data = lpt_port(1).data_port;
inline constexpr std::uint16_t kLpt1Status = lpt_port(1).status_port;
inline constexpr std::uint8_t kNoCableStatus = 0x7F;  // nothing plugged in: constant lines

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
        if (address != kLpt1Data) return {};
        const std::uint8_t before = data_;
        data_ = value;
        constexpr std::uint8_t kLines = kDataSclk | kDataMode | kDataSdi;
        return {.rising = (value & kDataSclk) && !(before & kDataSclk),
                .lines = ((value ^ before) & kLines) != 0,
                .ispen = ((value ^ before) & kDataIspen) != 0,
                .tck = (value & kDataSclk) != 0,
                .tms = (value & kDataMode) != 0,
                .tdi = (value & kDataSdi) != 0,
                .ispen_high = (value & kDataIspen) != 0};
    }
    // The status byte without its SDO bit.
    std::uint8_t status(std::uint16_t address) const {
        if (address != kLpt1Status) return kNoCableStatus;
        return static_cast<std::uint8_t>(((data_ & kDataCableDrive) ? kStatusCableSense : 0) | kStatusPower);
    }
    std::uint8_t data() const { return data_; }

private:
    std::uint8_t data_ = kDataReleaseValue;  // the board left alone until the engine writes
};

}  // namespace torvex

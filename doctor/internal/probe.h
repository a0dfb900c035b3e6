// The doctor's hands on the cable: the lines of the selected port, one clock at a time with SDO read
// before its edge, a slow mode that lets SDO settle before every read, and the walks of the ISP state
// machine and the IEEE 1149.1 TAP that the measurements need.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/chain_driver.h"
#include "engine/signals.h"

namespace torvex::doctor {

using Bits = std::vector<std::uint8_t>;  // one 0 or 1 per bit, in the order shifted or read

class Probe {
public:
    explicit Probe(ChainDriver& driver) : driver_(driver), lines_(driver.signals()) {}

    ChainDriver& driver() { return driver_; }
    Signals& lines() { return lines_; }

    // Slow: every SDO read waits 1 ms first, so a line that settles slowly has settled.
    void set_slow(bool slow) { slow_ = slow; }
    bool slow() const { return slow_; }

    std::uint8_t status() { return lines_.status(); }
    std::uint8_t sdo();
    bool powered() { return (lines_.status() & kStatusPower) != 0; }

    // The data register with ISPEN low and the levels given, no clock.
    void set(std::uint8_t mode, std::uint8_t sdi);
    // One rising and falling SCLK edge with MODE (TMS) and SDI (TDI) as given.
    void clock(std::uint8_t mode, std::uint8_t sdi);
    void clock_mode(std::uint8_t mode, int count);

    // Shifts `in` with MODE low (TMS high on the last bit when `exit_on_last`); what SDO showed before
    // each clock.
    Bits shift(const Bits& in, bool exit_on_last = false);
    // `count` clocks with MODE low and SDI at `level`, nothing read.
    void fill(std::uint8_t level, std::size_t count, bool exit_on_last = false);

    // ISP: every device to idle (seven clocks with MODE high, SDI low); one state step (MODE and SDI high).
    void isp_idle();
    void isp_step() { clock(1, 1); }

    // IEEE 1149.1, TMS walks: reset then Run-Test/Idle; from Run-Test/Idle to Shift-DR or Shift-IR; from
    // Exit1 (after a shift that ended with TMS high) through Update to Run-Test/Idle.
    void tap_reset_to_idle();
    void tap_idle_to_shift_dr();
    void tap_idle_to_shift_ir();
    void tap_exit_to_idle();

    // The board let go: ISPEN high.
    void release() { lines_.out(kDataReleaseValue); }

private:
    ChainDriver& driver_;
    Signals lines_;
    bool slow_ = false;
};

}  // namespace torvex::doctor

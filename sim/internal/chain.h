// The chain of device models between the cable's SDI and SDO: how one rising SCLK edge steps every
// device, what SDO shows between edges, and the device state going back into a board description.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "sim/board_description.h"
#include "sim/internal/device.h"
#include "sim/internal/shift_plan.h"
#include "sim/simulated_board.h"

namespace torvex::sim {

class Chain {
public:
    Chain(const BoardDescription& board, std::vector<BoardEvent>& events, ChainStepping stepping);

    // SDO of the last device for the present MODE and SDI levels. `floating` gives a level for a device
    // that does not answer. In ISP operation MODE high makes every device pass SDI to SDO, so that the
    // state command on SDI reaches the whole chain at once.
    template <class Floating>
    std::uint8_t output(std::uint8_t mode, std::uint8_t sdi, Floating&& floating) const {
        if (mode && !jtag_) {
            std::uint8_t level = sdi;
            for (int i = 0; i < dead_devices_; ++i) level = floating();
            return level;
        }
        if (plan_.active()) return plan_.output(sdi, dead_devices_, floating);
        std::uint8_t level = sdi;
        for (const Device& d : devices_) level = d.no_answer ? floating() : device_output(d, level);
        return level;
    }

    // One rising SCLK edge with MODE and SDI as written, at virtual time `now_us`.
    void rising_edge(std::uint8_t mode, std::uint8_t sdi, std::uint64_t now_us);

    // ISPEN high: every device holds idle (Test-Logic-Reset) and ignores the clock.
    void release();
    // Power gone: the devices forget their register and state contents; arrays and fuses stay.
    void power_off();

    int size() const { return static_cast<int>(devices_.size()); }

    // Where the device at chain position `position` stands ("idle", "shift", "execute" or a TAP state).
    std::string_view state_name(int position) const;
    const std::vector<std::uint32_t>& programmed_halves(int position) const {
        return devices_.at(static_cast<std::size_t>(position - 1)).programmed_halves;
    }

    // Writes the devices' fuses and security fuses back into `devices` (same order and length).
    void store(std::vector<DeviceDescription>& devices) const;

private:
    static std::uint8_t device_output(const Device& d, std::uint8_t in) {
        switch (d.source) {
            case OutputSource::ring: return d.out_ring->out();
            case OutputSource::through: return in;
            case OutputSource::high: break;
        }
        return 1;
    }

    bool steady_edge(std::uint8_t mode) const;
    void step_devices(std::uint8_t mode, std::uint8_t sdi, std::uint64_t now_us);
    void isp_edge(Device& d, std::uint8_t mode, std::uint8_t sdi, std::uint64_t now_us);
    void tap_edge(Device& d, std::uint8_t tms, std::uint8_t tdi, std::uint64_t now_us);

    void isp_latch(Device& d);
    void tap_latch(Device& d);
    void tap_reset(Device& d);
    void tap_capture_dr(Device& d);
    void set_isp_source(Device& d);
    void set_tap_source(Device& d);
    void trigger(Device& d, std::uint64_t now_us);
    void finish(Device& d, std::uint64_t now_us);
    void reset_registers(Device& d);
    void record(BoardEvent event);

    bool jtag_;
    ChainStepping stepping_;
    std::uint8_t dead_level_;  // what a device past one that does not answer samples at a clock edge
    int dead_devices_ = 0;
    std::vector<Device> devices_;
    ShiftPlan plan_;
    std::uint8_t plan_level_ = 0;  // the MODE (TMS) level of the steady edges the plan was built for
    std::vector<BoardEvent>& events_;
};

}  // namespace torvex::sim

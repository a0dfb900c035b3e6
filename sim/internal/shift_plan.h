// The chain on a steady clock edge, one that changes no device's state: each device either shifts one
// register or passes its input on (or drives a constant), so registers with nothing but pass-on devices
// between them form one long shift register. The plan lays each such run out as one ring, so that an edge
// costs one shift per run whatever the number of devices, and SDO is one look-up.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/internal/device.h"

namespace torvex::sim {

class ShiftPlan {
public:
    bool active() const { return active_; }

    // Lays out the registers the devices show on SDO (their present output source) as runs in series,
    // taking over their cells. `dead_level` is what a device past one that does not answer samples.
    void build(std::vector<Device>& devices, std::uint8_t dead_level);

    // Gives every register its cells back; the plan is inactive afterwards (nothing happens when it is).
    void dissolve();

    // One steady edge with `sdi` on the first device.
    void edge(std::uint8_t sdi) {
        for (Run& run : runs_) run.ring->shift(run.from_sdi ? sdi : run.constant);
    }

    // SDO of the last device between steady edges. `floating` is called once for every device that does
    // not answer, as walking the chain would; the last call gives the level where such a device drives SDO.
    template <class Floating>
    std::uint8_t output(std::uint8_t sdi, int dead_devices, Floating&& floating) const {
        std::uint8_t level = 1;
        for (int i = 0; i < dead_devices; ++i) level = floating();
        switch (sdo_) {
            case SdoSource::sdi: return sdi;
            case SdoSource::high: return 1;
            case SdoSource::floating: return level;
            case SdoSource::last_run: return runs_.back().ring->out();
        }
        return 1;
    }

private:
    struct Member {
        Ring* ring;
        std::uint32_t offset;  // of its cell 0 in the joined ring
    };
    // Registers in series fed from SDI or from a constant level (a device driving high, or dead).
    struct Run {
        bool from_sdi = true;
        std::uint8_t constant = 1;
        Ring* ring = nullptr;         // the one register, or `joined` for two or more
        std::vector<Member> members;  // in chain order, first nearest SDI
        Ring joined;
    };
    enum class SdoSource : std::uint8_t { sdi, high, floating, last_run };

    void join(Run& run);

    bool active_ = false;
    std::vector<Run> runs_;
    SdoSource sdo_ = SdoSource::sdi;
    std::vector<std::uint8_t> cells_;  // scratch for moving cells between registers and a joined ring
};

}  // namespace torvex::sim

// The JTAG lines on the download cable, as the engine's JTAG mode wires them: TCK = SCLK (data bit 1),
// TMS = MODE (bit 2), TDI = SDI (bit 0), TDO = SDO (status bit 6); ISPEN (bit 3) low while playing. The
// cable has no TRST line: a TRST asserted raises ISPEN, which holds every TAP in Test-Logic-Reset.
#pragma once

#include "engine/signals.h"
#include "svf/svf_player.h"

namespace torvex::svf {

class CableLines final : public JtagLines {
public:
    explicit CableLines(Signals signals) : s_(signals) { s_.cable().chain_is_jtag(true); }

    bool cycle(bool tms, bool tdi, bool sample) override;
    // Queued, with a flush for every kShiftChunk bits, so that what a cable holds stays bounded.
    void shift(const Bits& tdi, Bits& read) override;
    void set_trst(bool asserted) override;
    void wait_us(std::uint64_t us) override;

    // TCK low, then the board left alone (ISPEN and bit 4 high), as after every operation.
    void release();

private:
    Signals s_;
    std::uint8_t trst_ = 0;
};

}  // namespace torvex::svf

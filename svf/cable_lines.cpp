// One TCK cycle is two writes to the data register (the levels with TCK low, then TCK high) and, when
// TDO is wanted, one read of the status register between them.
#include "svf/cable_lines.h"

#include <algorithm>

namespace torvex::svf {

bool CableLines::cycle(bool tms, bool tdi, bool sample) {
    const auto levels = static_cast<std::uint8_t>(trst_ | (tms ? kDataMode : 0) | (tdi ? kDataSdi : 0));
    s_.out(levels);
    const bool tdo = sample && s_.sdo();
    s_.out(static_cast<std::uint8_t>(levels | kDataSclk));
    return tdo;
}

void CableLines::set_trst(bool asserted) {
    trst_ = asserted ? kDataIspen : 0;
    s_.out(trst_);
}

void CableLines::wait_us(std::uint64_t us) {
    const std::uint64_t ms = (us + 999) / 1000;
    delay_ms(s_.clock(), static_cast<std::int32_t>(std::min<std::uint64_t>(ms, 0x7FFFFFFF)));
}

void CableLines::release() {
    s_.out(0x00);
    s_.out(kDataReleaseValue);
}

}  // namespace torvex::svf

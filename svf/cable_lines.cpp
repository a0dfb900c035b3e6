// One TCK cycle is two writes to the data register (the levels with TCK low, then TCK high) and, when
// TDO is wanted, one sample of the status register between them; a scan goes to the cable in chunks.
#include "svf/cable_lines.h"

#include <algorithm>

namespace torvex::svf {

bool CableLines::cycle(bool tms, bool tdi, bool sample) {
    const auto levels = static_cast<std::uint8_t>(trst_ | (tms ? kDataMode : 0) | (tdi ? kDataSdi : 0));
    s_.out(levels);
    if (!sample) {
        s_.out(static_cast<std::uint8_t>(levels | kDataSclk));
        return false;
    }
    // Sampled before TCK rises, flushed after: a cable that sees TDO only as the answer to a clock needs it.
    const std::size_t at = s_.sample();
    s_.out(static_cast<std::uint8_t>(levels | kDataSclk));
    return Signals::level(s_.flush(), at);
}

void CableLines::shift(const Bits& tdi, Bits& read) {
    constexpr std::size_t kShiftChunk = std::size_t{1} << 16;
    for (std::size_t start = 0; start < tdi.size(); start += kShiftChunk) {
        const std::size_t end = std::min(tdi.size(), start + kShiftChunk);
        std::size_t first = 0;
        for (std::size_t i = start; i < end; ++i) {
            const auto levels =
                static_cast<std::uint8_t>(trst_ | (i + 1 == tdi.size() ? kDataMode : 0) | (tdi[i] ? kDataSdi : 0));
            s_.out(levels);
            if (!read.empty()) {
                const std::size_t at = s_.sample();
                if (i == start) first = at;
            }
            s_.out(static_cast<std::uint8_t>(levels | kDataSclk));
        }
        if (read.empty()) continue;
        const auto answers = s_.flush();
        for (std::size_t i = start; i < end; ++i) read[i] = Signals::level(answers, first + (i - start));
    }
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

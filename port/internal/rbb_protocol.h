// The remote_bitbang characters a client sends and the answers it reads: '0'..'7' set TCK (4), TMS (2)
// and TDI (1); 'R' asks for TDO, answered '0' or '1'; 'r'..'u' set TRST (2) and SRST (1), a set bit
// asserted as OpenOCD means it; 'B'/'b' the LED; 'Q' quits. The client may send many 'R' before it reads
// their answers, but not without bound: both sockets' buffers fill and neither side moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace torvex::rbb {

// OpenOCD's bound on the reads in flight.
inline constexpr std::size_t kMaxOutstandingReads = 255;

inline char write_char(bool tck, bool tms, bool tdi) {
    return static_cast<char>('0' + (tck ? 4 : 0) + (tms ? 2 : 0) + (tdi ? 1 : 0));
}
inline char reset_char(bool trst, bool srst) {
    return static_cast<char>('r' + (trst ? 2 : 0) + (srst ? 1 : 0));
}

// Each answer byte as a TDO level (1 or 0) into `levels`; the first byte that is no answer refused by its
// place and value. levels.size() must be answers.size().
std::expected<void, std::string> decode_answers(std::span<const char> answers, std::span<std::uint8_t> levels);

}  // namespace torvex::rbb

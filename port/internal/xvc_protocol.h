// The XVC 1.0 messages a client sends and the answers it reads: "getinfo:" answered
// "xvcServer_v1.0:N\n", N the bytes of TMS and TDI together one shift may carry; "shift:" with the bit
// count (4 bytes, little endian), the TMS bytes and the TDI bytes, answered by the TDO bytes (bit 0 of a
// vector is the lowest bit of its first byte). The protocol has no pipelining: one message, one answer.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace torvex::xvc {

inline constexpr std::string_view kGetInfo = "getinfo:";
inline constexpr std::string_view kInfoPrefix = "xvcServer_v1.0:";
inline constexpr std::size_t kLongestInfo = 32;  // "xvcServer_v1.0:" and ten digits and the newline

// The N of a whole getinfo answer (the newline included), or what is wrong with it.
std::expected<std::uint32_t, std::string> parse_info(std::string_view answer);

// The longest shift, in bits, whose TMS and TDI fit N bytes together: 2 * ceil(bits / 8) <= N.
inline std::uint32_t max_shift_bits(std::uint32_t n) {
    return (n / 2) * 8;
}

// The TDO bytes a shift of `bits` is answered with.
inline std::size_t answer_bytes(std::uint32_t bits) {
    return (static_cast<std::size_t>(bits) + 7) / 8;
}

// "settck:" and the period asked for, in ns.
std::string settck_message(std::uint32_t period_ns);

// Four bytes, least significant first.
inline std::uint32_t little_endian(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// "shift:", the count, then `tms` and `tdi` (answer_bytes(bits) each).
std::string shift_message(std::uint32_t bits, std::span<const std::uint8_t> tms, std::span<const std::uint8_t> tdi);

}  // namespace torvex::xvc

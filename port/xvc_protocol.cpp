// The getinfo answer's grammar and the shift message's layout.
#include "port/internal/xvc_protocol.h"

#include "text/quoted_text.h"

namespace torvex::xvc {

// Returns N, the bytes of TMS and TDI together that one shift may carry, or an error quoting the
// answer.
std::expected<std::uint32_t, std::string> parse_info(std::string_view answer) {
    const std::string said = quoted_text(answer);
    // The + 2 demands at least one digit besides the newline, so digits below is not empty.
    if (!answer.starts_with(kInfoPrefix) || answer.size() < kInfoPrefix.size() + 2 || answer.back() != '\n')
        return std::unexpected("getinfo was answered " + said + ", not xvcServer_v1.0:N and a newline");
    const std::string_view digits = answer.substr(kInfoPrefix.size(), answer.size() - kInfoPrefix.size() - 1);
    std::uint64_t n = 0;
    for (const char c : digits) {
        // Ten digits at most keep n under 10,000,000,000, so the 64-bit sum cannot overflow before
        // the 32-bit check.
        if (c < '0' || c > '9' || digits.size() > 10)
            return std::unexpected("getinfo was answered " + said + ": N is no number of bytes");
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFull) return std::unexpected("getinfo was answered " + said + ": N is too large");
    if (n < 2)
        return std::unexpected("getinfo was answered " + said + ": a shift of " + std::to_string(n) +
                               " bytes cannot carry one bit of TMS and TDI");
    return static_cast<std::uint32_t>(n);
}

// The period follows the colon as four raw bytes, lowest first: 1000 is sent as E8 03 00 00.
std::string settck_message(std::uint32_t period_ns) {
    std::string m = "settck:";
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<char>((period_ns >> (8 * i)) & 0xFF));
    return m;
}

// Both spans must hold at least answer_bytes(bits) bytes; what lies beyond is not sent. Ten cycles
// give "shift:", 0A 00 00 00, two bytes of TMS and two of TDI, 14 bytes in all.
std::string shift_message(std::uint32_t bits, std::span<const std::uint8_t> tms, std::span<const std::uint8_t> tdi) {
    std::string m = "shift:";
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    const std::size_t bytes = answer_bytes(bits);
    m.append(reinterpret_cast<const char*>(tms.data()), bytes);
    m.append(reinterpret_cast<const char*>(tdi.data()), bytes);
    return m;
}

}  // namespace torvex::xvc

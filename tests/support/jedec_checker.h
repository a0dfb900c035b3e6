// Test support: a JEDEC checker written apart from the engine's reader and writer, so that a fault shared
// by both cannot hide: it finds STX and ETX, sums the transmission, splits the fields at "*", collects the
// L and U digits and recomputes the fuse checksum in the plainest way.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvex::test {

// What a written file holds, found without the engine's reader: fields split at "*", fuse digits of the
// L and U fields, the sums recomputed from the bytes.
struct CheckedFile {
    std::optional<std::uint32_t> qf;
    std::optional<int> qp;
    std::optional<int> g;
    std::optional<std::uint32_t> c;
    std::vector<std::uint32_t> l_starts;
    std::map<std::uint32_t, bool> fuses;  // from the L fields
    std::string u_digits;                 // the U field's binary digits
    std::uint32_t fuse_sum = 0;           // JEDEC checksum over the first QF fuses of `fuses`
    bool has_stx_and_etx = false;
    std::uint32_t transmission_sum = 0;  // bytes from STX to ETX inclusive
    std::optional<std::uint32_t> stated_transmission;
    std::vector<std::string> lines;  // the transmission split at CR LF
    bool only_crlf_line_ends = true;

    // STX, ETX and the four digits of the stated transmission sum are all there.
    bool framed() const { return has_stx_and_etx && stated_transmission.has_value(); }
    // Fuse n as an L field gave it (0 or 1); -1 where none did.
    int fuse(std::uint32_t n) const {
        const auto it = fuses.find(n);
        return it == fuses.end() ? -1 : (it->second ? 1 : 0);
    }
};

inline CheckedFile check_file(const std::string& text) {
    CheckedFile out;
    const std::size_t stx = text.find('\x02');
    const std::size_t etx = text.find('\x03', stx == std::string::npos ? 0 : stx);
    if (stx == std::string::npos || etx == std::string::npos) return out;
    out.has_stx_and_etx = true;
    for (std::size_t i = stx; i <= etx; ++i) out.transmission_sum += static_cast<unsigned char>(text[i]);
    if (etx + 5 <= text.size()) out.stated_transmission = std::stoul(text.substr(etx + 1, 4), nullptr, 16);
    const std::string body = text.substr(stx + 1, etx - stx - 1);
    for (std::size_t i = 0; i < body.size(); ++i)
        if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r')) out.only_crlf_line_ends = false;
    for (std::size_t at = 0; at <= body.size();) {
        std::size_t end = body.find("\r\n", at);
        if (end == std::string::npos) end = body.size();
        out.lines.push_back(body.substr(at, end - at));
        at = end + 2;
    }
    bool first = true;
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t star = body.find('*', at);
        if (star == std::string::npos) star = body.size();
        std::string field = body.substr(at, star - at);
        at = star + 1;
        if (first) {  // the design text
            first = false;
            continue;
        }
        const std::size_t lead = field.find_first_not_of(" \t\r\n");
        if (lead == std::string::npos) continue;
        field = field.substr(lead);
        std::string digits;
        for (char ch : field.substr(1))
            if (ch == '0' || ch == '1') digits += ch;
        switch (field[0]) {
            case 'Q':
                if (field[1] == 'F') out.qf = static_cast<std::uint32_t>(std::stoul(field.substr(2)));
                if (field[1] == 'P') out.qp = std::stoi(field.substr(2));
                break;
            case 'G': out.g = std::stoi(field.substr(1)); break;
            case 'C': out.c = static_cast<std::uint32_t>(std::stoul(field.substr(1), nullptr, 16)); break;
            case 'U': out.u_digits = digits; break;
            case 'L': {
                std::size_t used = 0;
                const auto start = static_cast<std::uint32_t>(std::stoul(field.substr(1), &used));
                out.l_starts.push_back(start);
                std::uint32_t n = start;
                for (char ch : field.substr(1 + used))
                    if (ch == '0' || ch == '1') out.fuses[n++] = ch == '1';
                break;
            }
            default: break;
        }
    }
    for (const auto& [n, value] : out.fuses)
        if (out.qf && n < *out.qf && value) out.fuse_sum += 1u << (n % 8);
    return out;
}

// The JEDEC checksum of a string of fuse digits starting at fuse 0.
inline std::uint32_t digit_checksum(std::string_view digits) {
    std::uint32_t sum = 0;
    for (std::size_t n = 0; n < digits.size(); ++n)
        if (digits[n] == '1') sum += 1u << (n % 8);
    return sum;
}

}  // namespace torvex::test

// A small JEDEC checker for the device tests, written apart from the engine's reader and writer so that
// a fault shared by both cannot hide: it finds STX and ETX, sums the transmission, collects the L and U
// digits and recomputes the fuse checksum in the plainest way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvex::test {

struct CheckedJedec {
    bool framed = false;                      // STX and ETX found, four hex digits after ETX
    std::uint32_t transmission_computed = 0;  // bytes from STX to ETX inclusive, low 16 bits
    std::uint32_t transmission_stated = 0;
    std::uint32_t qf = 0;
    std::optional<int> g;
    std::vector<int> fuses;  // qf entries; -1 where no L field gave the fuse
    bool has_l = false;
    std::optional<std::uint32_t> c_stated;
    std::uint32_t c_computed = 0;  // over the qf fuses, low 16 bits
    std::string ues_bits;          // the digits of a binary U field
};

inline CheckedJedec check_jedec(const std::string& text) {
    CheckedJedec r;
    const auto stx = text.find('\x02');
    const auto etx = text.find('\x03');
    if (stx == std::string::npos || etx == std::string::npos || etx < stx || etx + 5 > text.size()) return r;
    std::uint32_t sum = 0;
    for (auto i = stx; i <= etx; ++i) sum += static_cast<unsigned char>(text[i]);
    r.transmission_computed = sum & 0xFFFFu;
    r.transmission_stated = static_cast<std::uint32_t>(std::stoul(text.substr(etx + 1, 4), nullptr, 16));
    r.framed = true;

    // Fields: the design text up to the first "*" is skipped; each later field runs to its "*".
    std::vector<std::string> fields;
    std::string field;
    const auto body_start = text.find('*', stx);
    for (auto i = body_start + 1; i < etx; ++i) {
        if (text[i] == '*') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    auto trimmed = [](const std::string& f) {
        const auto b = f.find_first_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : f.substr(b);
    };
    for (const std::string& raw : fields) {
        const std::string f = trimmed(raw);
        if (f.rfind("QF", 0) == 0) {
            r.qf = static_cast<std::uint32_t>(std::stoul(f.substr(2)));
            r.fuses.assign(r.qf, -1);
        } else if (f.rfind("G", 0) == 0) {
            r.g = std::stoi(f.substr(1));
        } else if (f.rfind("C", 0) == 0) {
            r.c_stated = static_cast<std::uint32_t>(std::stoul(f.substr(1), nullptr, 16));
        } else if (f.rfind("L", 0) == 0) {
            std::size_t at = 1;
            std::uint32_t n = static_cast<std::uint32_t>(std::stoul(f.substr(1), &at));
            for (std::size_t i = 1 + at; i < f.size(); ++i) {
                if (f[i] != '0' && f[i] != '1') continue;
                if (n < r.fuses.size()) r.fuses[n] = f[i] - '0';
                ++n;
            }
            r.has_l = true;
        } else if (f.rfind("U", 0) == 0) {
            for (std::size_t i = 1; i < f.size(); ++i)
                if (f[i] == '0' || f[i] == '1') r.ues_bits += f[i];
        }
    }
    std::uint32_t c = 0;
    for (std::uint32_t n = 0; n < r.fuses.size(); ++n)
        if (r.fuses[n] == 1) c += 1u << (n % 8);
    r.c_computed = c & 0xFFFFu;
    return r;
}

}  // namespace torvex::test

// Small JEDEC texts for the fuse-file tests and an independent checker of written files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace torvex::test {

// The creation time the writer tests give: Tuesday 1 December 2026, 02:05:09.
inline std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 1;
    t.tm_wday = 2;
    t.tm_hour = 2;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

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

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string put(const std::string& name, const std::string& contents) const { return temp_.write(name, contents); }
    static std::string slurp(const std::string& file) { return read_whole(file); }
    TempDir temp_{"torvex-jedec"};
    const std::filesystem::path& dir_ = temp_.path();
};

}  // namespace torvex::test

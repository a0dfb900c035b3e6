// The zanPATTERN line format as the generator writes it (ate/internal/vector_lines.h reads it back for a replay).
//
// A file is plain text, one item per line, each ended by "\n":
//   vector   five characters, the cable signals ISPEN MODE SCLK SDI SDO, e.g. "00C1X":
//              ISPEN "0" low (ISP enabled) / "1" high; MODE "0"/"1"; SCLK "0", "1", or "C" one full clock
//              pulse (low, high, low) within the vector; SDI "0"/"1"; SDO "X" not compared, "H" expected
//              high, "L" expected low. A line whose first character is "0" or "1" is a vector.
//   wait     "N$ wait 10m" (milliseconds) or "N$ wait 500u" (microseconds): hold the pins that long.
//   comment  any other line ("N$ ..." or "N ...").
// A generated file ends (last file of a run only) with "1000X", "N$ end file <date>" and
// "N Total zanPATTERN count = <t>", t the vector lines of the whole run.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace torvex::ate {

inline constexpr std::size_t kVectorColumns = 5;
inline constexpr std::size_t kIspenColumn = 0;
inline constexpr std::size_t kModeColumn = 1;
inline constexpr std::size_t kSclkColumn = 2;
inline constexpr std::size_t kSdiColumn = 3;
inline constexpr std::size_t kSdoColumn = 4;

inline constexpr std::string_view kWaitPrefix = "N$ wait ";
// The identification check's opening comment; the 32-bit one is written for a JTAG chain only, so a file
// that holds it drives a JTAG chain (what ISPEN means to a cable with a reset line of its own).
inline constexpr std::string_view kJtagIdCheckComment = "N$  Begin 32 bits ISP device ID check.";
inline constexpr std::string_view kIspIdCheckComment = "N$  Begin 8 bits ISP device ID check.";
inline constexpr std::string_view kTotalCountPrefix = "N Total zanPATTERN count = ";

enum class LineClass { vector, wait, comment };

// A line's kind by its first characters (the line without its newline).
constexpr LineClass line_class(std::string_view line) {
    if (!line.empty() && (line[0] == '0' || line[0] == '1')) return LineClass::vector;
    if (line.size() >= 7) {
        const std::string_view lead = line.substr(0, 7);
        bool wait = true;
        constexpr std::string_view kLower = "n$ wait";
        for (std::size_t k = 0; k < 7; ++k) {
            const char c = lead[k] >= 'A' && lead[k] <= 'Z' ? static_cast<char>(lead[k] - 'A' + 'a') : lead[k];
            if (c != kLower[k]) wait = false;
        }
        if (wait) return LineClass::wait;
    }
    return LineClass::comment;
}

// The values each column allows; a vector with any other character is not one the generator writes.
constexpr bool valid_column_value(std::size_t column, char c) {
    switch (column) {
        case kIspenColumn:
        case kModeColumn:
        case kSdiColumn: return c == '0' || c == '1';
        case kSclkColumn: return c == '0' || c == '1' || c == 'C';
        case kSdoColumn: return c == 'X' || c == 'H' || c == 'L';
        default: return false;
    }
}

// A wait line's duration in microseconds: the number after the eighth character, milliseconds unless a
// "u" follows it. Nothing when no number follows.
inline std::optional<long long> wait_microseconds(std::string_view line) {
    if (line.size() <= 8) return std::nullopt;
    std::size_t k = 8;
    while (k < line.size() && line[k] == ' ') ++k;
    long long value = 0;
    std::size_t digits = 0;
    while (k < line.size() && line[k] >= '0' && line[k] <= '9' && digits < 12) {
        value = value * 10 + (line[k] - '0');
        ++k;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    const bool micro = line.find('u', k) != std::string_view::npos;
    return micro ? value : value * 1000;
}

}  // namespace torvex::ate

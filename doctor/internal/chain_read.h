// What the walks through the chain read: the ISP ID registers in idle, and the IEEE 1149.1 instruction
// registers (their capture) and bypass registers; and how the reads are judged.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "doctor/internal/session.h"

namespace torvex::doctor {

inline constexpr int kIspCodeBits = 8;
inline constexpr int kIrBits = 5;         // the instruction register of every device of the table
inline constexpr int kMostDevices = 100;  // the longest chain the walks look through
inline constexpr std::size_t kPatternTail = 64;

struct IspRead {
    Bits in, out;
    std::optional<std::size_t> offset;  // where the pattern came out
};

struct JtagRead {
    Bits ir_in, ir_out;
    std::optional<std::size_t> ir_offset;
    Bits dr_in, dr_out;  // through every bypass register
    std::optional<std::size_t> bypass_offset;
};

IspRead walk_isp(Session& s);
JtagRead walk_jtag(Session& s);

// The 8-bit ISP codes of a read, from the SDO end (the last position) on: `count` of them.
std::vector<std::uint8_t> isp_codes(const IspRead& read, int count);

// The ISP code a device of row `row` answers (the low byte of its device code).
std::uint8_t isp_code_of_row(int row);

}  // namespace torvex::doctor

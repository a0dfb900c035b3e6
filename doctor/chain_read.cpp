// The walks: a pattern through the ISP ID registers in idle, through the IEEE 1149.1 instruction
// registers (after their capture) and through the bypass registers.
#include "doctor/internal/chain_read.h"

#include "catalog/device_table.h"
#include "doctor/internal/walk.h"

namespace torvex::doctor {

IspRead walk_isp(Session& s) {
    IspRead read;
    read.in = pattern_bits(kIspCodeBits * kMostDevices + kPatternTail);
    s.probe.isp_idle();
    read.out = s.probe.shift(read.in);
    read.offset = pattern_offset(read.in, read.out);
    return read;
}

JtagRead walk_jtag(Session& s) {
    JtagRead read;
    Probe& p = s.probe;
    p.tap_reset_to_idle();
    p.tap_idle_to_shift_ir();
    read.ir_in = pattern_bits(kIrBits * kMostDevices + kPatternTail);
    read.ir_out = p.shift(read.ir_in);
    read.ir_offset = pattern_offset(read.ir_in, read.ir_out);
    // All ones in every instruction register, BYPASS, before Update-IR makes any of them take effect.
    p.fill(1, kIrBits * kMostDevices + kPatternTail, true);
    p.tap_exit_to_idle();
    p.tap_idle_to_shift_dr();
    read.dr_in = pattern_bits(kMostDevices + kPatternTail);
    read.dr_out = p.shift(read.dr_in);
    read.bypass_offset = pattern_offset(read.dr_in, read.dr_out);
    p.fill(1, kMostDevices + kPatternTail, true);
    p.tap_exit_to_idle();
    p.tap_reset_to_idle();
    return read;
}

std::vector<std::uint8_t> isp_codes(const IspRead& read, int count) {
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < count; ++i)
        codes.push_back(
            static_cast<std::uint8_t>(bits_value(read.out, static_cast<std::size_t>(i) * kIspCodeBits, kIspCodeBits)));
    return codes;
}

std::uint8_t isp_code_of_row(int row) {
    return static_cast<std::uint8_t>(device_row(row).device_code & 0xFFu);
}

}  // namespace torvex::doctor

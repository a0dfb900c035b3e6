// Chain-wide instruction loads and register shifts, ISP or IEEE 1149.1.
#include "doctor/internal/chain_access.h"

namespace torvex::doctor {

ChainAccess::ChainAccess(Session& s) : s_(s) {
    if (s_.jtag)
        s_.probe.tap_reset_to_idle();
    else
        s_.probe.isp_idle();
}

ChainAccess::~ChainAccess() {
    if (s_.jtag)
        s_.probe.tap_reset_to_idle();
    else
        s_.probe.isp_idle();
}

// Rows for which the callback returns nothing get flowthru, so one load can put an instruction in
// some devices while the others are passed over.
void ChainAccess::load(const std::function<std::optional<Instruction>(int row)>& of) {
    Probe& p = s_.probe;
    Bits bits;
    // The device nearest SDO takes the first bits; each opcode goes least significant bit first.
    for (auto row = s_.rows.rbegin(); row != s_.rows.rend(); ++row) {
        const std::uint8_t opcode = instruction_info(of(*row).value_or(Instruction::flowthru)).opcode;
        for (int b = 0; b < kInstructionBits; ++b) bits.push_back(static_cast<std::uint8_t>((opcode >> b) & 1u));
    }
    if (s_.jtag) {
        // The way back to idle passes Update-IR, which makes the shifted instructions take effect.
        // state_ belongs to the ISP branch below and is left alone here.
        p.tap_idle_to_shift_ir();
        p.shift(bits, true);
        p.tap_exit_to_idle();
        return;
    }
    if (state_ != State::shift) p.isp_step();  // idle -> shift, or out of execute
    p.shift(bits);
    p.isp_step();  // to execute: the instructions latch
    state_ = State::execute;
}

void ChainAccess::pulse() {
    s_.probe.clock(0, 0);
}

Bits ChainAccess::shift_data(const Bits& in) {
    Probe& p = s_.probe;
    // In ISP mode the bits are clocked without a state change, so a load must come first and leave
    // the devices in execute.
    if (!s_.jtag) return p.shift(in);
    p.tap_idle_to_shift_dr();
    Bits out = p.shift(in, true);
    p.tap_exit_to_idle();
    return out;
}

std::vector<Bits> registers_by_position(const std::vector<int>& rows, const Bits& out,
                                        const std::function<int(int row)>& length) {
    std::vector<Bits> registers(rows.size());
    std::size_t at = 0;
    // The last row is nearest SDO and comes out first. With lengths 3, 0 and 2, out[0..1] goes to
    // registers[2], registers[1] stays empty and out[2..4] goes to registers[0].
    for (std::size_t i = rows.size(); i-- > 0;) {
        const int bits = length(rows[i]);
        if (bits <= 0) continue;
        // When the output is too short, this register and those nearer SDI stay empty rather than
        // partly filled.
        if (at + static_cast<std::size_t>(bits) > out.size()) break;
        registers[i].assign(out.begin() + static_cast<std::ptrdiff_t>(at),
                            out.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(bits)));
        at += static_cast<std::size_t>(bits);
    }
    return registers;
}

}  // namespace torvex::doctor

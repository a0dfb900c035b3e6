// Writing SVF statements: the instruction of the device at one chain position (the other devices get
// "flowthru" through HIR and TIR, as the engine pads them), data scans, RUNTEST pulses and comments.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "engine/instruction_set.h"
#include "svf/svf_file.h"

namespace torvex::svf {

// The TCK rate the RUNTEST counts are written for: the served simulated board's (two line changes of
// 1 us each per cycle). Every RUNTEST also states its time, which holds at any rate.
inline constexpr std::uint32_t kExportTckHz = 500000;

class SvfWriter {
public:
    SvfWriter(std::ostream& out, int chain_length) : out_(out), chain_length_(chain_length) {}

    void comment(std::string_view text);
    void line(std::string_view statement);  // a statement as it is, with its ";"

    // HIR and TIR for the device at `position` (1 = nearest TDI): flowthru in every other device.
    void select(int position);
    // SIR of the selected device's instruction.
    void instruction(Instruction instruction);
    // SDR of the selected device's register (flowthru makes the others add no bits). `expected` empty:
    // no compare.
    void data(const Bits& tdi, const Bits& expected = {}, const Bits& mask = {});
    // The instruction loaded waits in Run-Test/Idle: `ms` milliseconds (at least one TCK).
    void pulse(std::uint32_t ms);

    // A scan of the whole chain, no header or trailer (select() not in force).
    void chain_scan(bool instruction, const Bits& tdi, const Bits& expected, const Bits& mask);

private:
    void scan(std::string_view command, const Bits& tdi, const Bits& expected, const Bits& mask);
    void value(std::string_view key, const Bits& bits);

    std::ostream& out_;
    int chain_length_;
    int selected_ = -1;  // position HIR/TIR are set for; 0: none
};

}  // namespace torvex::svf

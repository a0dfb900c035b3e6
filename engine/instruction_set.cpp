// The instruction table.
#include "engine/instruction_set.h"

#include <array>

namespace torvex {

namespace {

// clang-format off
constexpr std::array<InstructionInfo, 26> kInstructions{{
    {Instruction::address_register_shift,       0b00001, "address register shift",       true},
    {Instruction::data_register_shift,          0b00010, "data register shift",          true},
    {Instruction::global_bulk_erase,            0b00011, "global bulk erase",            true},
    {Instruction::program_even,                 0b00111, "program even",                 true},
    {Instruction::program_odd,                  0b01000, "program odd",                  true},
    {Instruction::program_security_fuse,        0b01001, "program security fuse",        true},
    {Instruction::verify_even_low,              0b01010, "verify even columns low",      true},
    {Instruction::verify_even_high,             0b10010, "verify even columns high",     true},
    {Instruction::verify_odd_low,               0b01011, "verify odd columns low",       true},
    {Instruction::verify_odd_high,              0b10011, "verify odd columns high",      true},
    {Instruction::flowthru,                     0b01110, "flowthru",                     true},
    {Instruction::program_electronic_signature, 0b01111, "program electronic signature", true},
    {Instruction::erase_all,                    0b10000, "erase all",                    true},
    {Instruction::verify_electronic_signature,  0b10001, "verify electronic signature",  true},
    {Instruction::architecture_shift,           0b10100, "architecture shift",           true},
    {Instruction::verify_bscan_id,              0b10101, "verify bscan id",              true},
    {Instruction::verify_usercode,              0b10111, "verify usercode",              true},
    {Instruction::program_usercode,             0b11010, "program usercode",             true},
    {Instruction::initialize,                   0b11111, "initialize",                   true},
    {Instruction::noop,                         0b00000, "noop",                         false},
    {Instruction::verify_jtag_id,               0b11001, "verify jtag id",               false},
    {Instruction::pia_bulk_erase,               0b00100, "pia bulk erase",               false},
    {Instruction::and_array_bulk_erase,         0b00101, "and array bulk erase",         false},
    {Instruction::architecture_bulk_erase,      0b00110, "architecture bulk erase",      false},
    {Instruction::preload_glb,                  0b01100, "preload glb",                  false},
    {Instruction::preload_iob,                  0b01101, "preload iob",                  false},
}};
// clang-format on

}  // namespace

// The span covers a constant table of static lifetime, so callers may keep it. It also holds the
// seven rows with shifted_by_engine false; a caller that wants only what the engine sends has to
// filter on that field.
std::span<const InstructionInfo> instruction_set() {
    return kInstructions;
}

// The enumerators have no explicit values, so they number the rows from 0: flowthru is 10 and
// finds the eleventh row, opcode 0b01110. A new instruction must go in at the same place in the
// enum and the table, or every later one would send its neighbour's opcode. The index is not
// range-checked, so only named enumerators may be passed.
const InstructionInfo& instruction_info(Instruction instruction) {
    // The table is in enum order.
    return kInstructions[static_cast<std::size_t>(instruction)];
}

// Each opcode occurs once in the table, so the first match is the only one. Opcode 0 is a real
// entry, noop, and not a sign of failure.
std::optional<Instruction> instruction_of_opcode(std::uint8_t opcode) {
    for (const auto& info : kInstructions)
        if (info.opcode == opcode) return info.instruction;
    // Reached for the six 5-bit values without a row, such as 0b10110, and for anything above 31,
    // because the upper bits are compared too and not masked off.
    return std::nullopt;
}

}  // namespace torvex

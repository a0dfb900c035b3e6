// The 5-bit instruction set of the devices: opcode and name of every instruction, as one constant table
// shared by the instruction layer and the vector generator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace torvex {

enum class Instruction : std::uint8_t {
    address_register_shift,
    data_register_shift,
    global_bulk_erase,
    program_even,
    program_odd,
    program_security_fuse,
    verify_even_low,
    verify_even_high,
    verify_odd_low,
    verify_odd_high,
    flowthru,
    program_electronic_signature,
    erase_all,
    verify_electronic_signature,
    architecture_shift,
    verify_bscan_id,
    verify_usercode,
    program_usercode,
    initialize,
    // Part of the same set; the engine never shifts them.
    noop,
    verify_jtag_id,
    pia_bulk_erase,
    and_array_bulk_erase,
    architecture_bulk_erase,
    preload_glb,
    preload_iob,
};

struct InstructionInfo {
    Instruction instruction;
    std::uint8_t opcode;  // bit 4 is the leftmost digit of the name's binary form; shifted bit 0 first
    std::string_view name;
    bool shifted_by_engine;
};

inline constexpr int kInstructionBits = 5;

std::span<const InstructionInfo> instruction_set();
const InstructionInfo& instruction_info(Instruction instruction);
std::optional<Instruction> instruction_of_opcode(std::uint8_t opcode);

}  // namespace torvex

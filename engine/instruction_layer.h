// The instruction and state layer: moving the chain to idle and between its shift and execute states
// (ISP or IEEE 1149.1), loading an instruction into the device at the current position while every other
// device gets "flowthru", switching a chain to JTAG operation, and the load / execute / read cycles.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/chain_driver.h"
#include "engine/instruction_set.h"

namespace torvex {

// Seven clocks with MODE high and SDI low (with 2 ms waits): every ISP device to idle, every TAP to
// Test-Logic-Reset; in a JTAG chain then one TMS-low clock to Run-Test/Idle and TapState 0.
void move_to_idle(ChainDriver& d);

// One state step. ISP: one clock with MODE and SDI high; TapState counts 1, 2, 1, 2. JTAG: the TMS
// sequence TapState calls for (see kJtagMoves in the source).
void move_to_next_state(ChainDriver& d);

// The state step after a programming or erase pulse, with 1 ms waits. ISP: counts like
// move_to_next_state; JTAG: then on from Select-DR to Shift-IR, TapState 1.
void slow_next_state(ChainDriver& d);

// The five opcode bits into the chain, least significant first; in a JTAG chain TMS is high on the fifth.
// `position` only names the device in the trace.
void shift_instruction(ChainDriver& d, Instruction instruction, int position);

// Flowthru into every device between the current one and the SDO end / between it and the cable's SDI.
// pad_before clears the JTAG flag and pad_after gives it back, so that only the chain's very last bit
// has TMS high.
void pad_before(ChainDriver& d);
void pad_after(ChainDriver& d);

// pad_before, the instruction for the current position, pad_after: 5 x chain length bits.
void load_instruction(ChainDriver& d, Instruction instruction);

// Switches a scanned chain of ISP devices to IEEE 1149.1 operation; TapState 0 afterwards.
void enter_jtag_mode(ChainDriver& d);

// The instruction routines: each shifts its opcode into the device at the current position, the same
// five bits through the same shifter.
inline void address_register_shift(ChainDriver& d) {
    shift_instruction(d, Instruction::address_register_shift, d.context.current_position);
}
inline void data_register_shift(ChainDriver& d) {
    shift_instruction(d, Instruction::data_register_shift, d.context.current_position);
}
inline void global_bulk_erase(ChainDriver& d) {
    shift_instruction(d, Instruction::global_bulk_erase, d.context.current_position);
}
inline void program_even(ChainDriver& d) {
    shift_instruction(d, Instruction::program_even, d.context.current_position);
}
inline void program_odd(ChainDriver& d) {
    shift_instruction(d, Instruction::program_odd, d.context.current_position);
}
inline void program_security_fuse(ChainDriver& d) {
    shift_instruction(d, Instruction::program_security_fuse, d.context.current_position);
}
inline void verify_even_low(ChainDriver& d) {
    shift_instruction(d, Instruction::verify_even_low, d.context.current_position);
}
inline void verify_even_high(ChainDriver& d) {
    shift_instruction(d, Instruction::verify_even_high, d.context.current_position);
}
inline void verify_odd_low(ChainDriver& d) {
    shift_instruction(d, Instruction::verify_odd_low, d.context.current_position);
}
inline void verify_odd_high(ChainDriver& d) {
    shift_instruction(d, Instruction::verify_odd_high, d.context.current_position);
}
inline void flowthru(ChainDriver& d) {
    shift_instruction(d, Instruction::flowthru, d.context.current_position);
}
inline void program_electronic_signature(ChainDriver& d) {
    shift_instruction(d, Instruction::program_electronic_signature, d.context.current_position);
}
inline void erase_all(ChainDriver& d) {
    shift_instruction(d, Instruction::erase_all, d.context.current_position);
}
inline void verify_electronic_signature(ChainDriver& d) {
    shift_instruction(d, Instruction::verify_electronic_signature, d.context.current_position);
}
inline void architecture_shift(ChainDriver& d) {
    shift_instruction(d, Instruction::architecture_shift, d.context.current_position);
}
inline void verify_bscan_id(ChainDriver& d) {
    shift_instruction(d, Instruction::verify_bscan_id, d.context.current_position);
}
inline void verify_usercode(ChainDriver& d) {
    shift_instruction(d, Instruction::verify_usercode, d.context.current_position);
}
inline void program_usercode(ChainDriver& d) {
    shift_instruction(d, Instruction::program_usercode, d.context.current_position);
}
inline void initialize(ChainDriver& d) {
    shift_instruction(d, Instruction::initialize, d.context.current_position);
}

enum class PulseKind { program, erase, verify };

// Cycle 1, load data: "data register shift" into the current device, to the data shift, the data bits
// (shifted by `shift_bits`), back out of the data shift.
void load_data_cycle(ChainDriver& d, const std::function<void(ChainDriver&)>& shift_bits);

// How the execute cycle leaves execute: move_to_next_state, or slow_next_state (after the pulses that
// program or erase).
enum class ReturnStep { normal, slow };

// Cycle 2, execute: the instruction into the current device, to execute (Run-Test/Idle), the pulse,
// then back to the shift state by `return_step`.
void execute_cycle(ChainDriver& d, Instruction instruction, PulseKind pulse, ReturnStep return_step);

// Cycle 3, read: execute `instruction` with a verify pulse, "data register shift", to the data shift,
// then bits.size() bits from SDO (1 or 0 each; in a JTAG chain the last clock has TMS high).
void read_data_cycle(ChainDriver& d, Instruction instruction, std::span<std::uint8_t> bits);

}  // namespace torvex

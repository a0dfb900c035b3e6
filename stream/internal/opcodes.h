// The instruction opcodes the stream gives its chips, five bits each, shifted least significant bit first.
#pragma once

#include <cstdint>

namespace torvex::stream::op {

constexpr std::uint8_t kAddressShift = 1;
constexpr std::uint8_t kDataShift = 2;
constexpr std::uint8_t kBulkErase = 3;
constexpr std::uint8_t kProgramEven = 7;
constexpr std::uint8_t kProgramOdd = 8;
constexpr std::uint8_t kProgramSecurity = 9;
constexpr std::uint8_t kVerifyEvenLow = 10;
constexpr std::uint8_t kVerifyOddLow = 11;
constexpr std::uint8_t kFlowthru = 14;
constexpr std::uint8_t kProgramUes = 15;
constexpr std::uint8_t kEraseAll = 16;
constexpr std::uint8_t kVerifyUes = 17;
constexpr std::uint8_t kVerifyEvenHigh = 18;
constexpr std::uint8_t kVerifyOddHigh = 19;
constexpr std::uint8_t kArchitectureShift = 20;
constexpr std::uint8_t kVerifyBscanId = 21;
constexpr std::uint8_t kVerifyUsercode = 23;
constexpr std::uint8_t kProgramUsercode = 26;
constexpr std::uint8_t kInitialize = 31;

// A verify: the chip loads its data register with what it holds.
constexpr bool is_verify(std::uint8_t opcode) {
    return opcode == kVerifyEvenLow || opcode == kVerifyOddLow || opcode == kVerifyUes || opcode == kVerifyEvenHigh ||
           opcode == kVerifyOddHigh || opcode == kVerifyUsercode;
}
constexpr bool is_program(std::uint8_t opcode) {
    return opcode == kProgramEven || opcode == kProgramOdd || opcode == kProgramUes || opcode == kProgramUsercode;
}
// Selects a register that the chip shifts in its execute state (flow-through: none).
constexpr bool selects_register(std::uint8_t opcode) {
    return opcode == kAddressShift || opcode == kDataShift || opcode == kFlowthru || opcode == kArchitectureShift;
}

}  // namespace torvex::stream::op

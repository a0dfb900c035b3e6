// Instructions for every device of the chain at once, one register shift through all of them: the ISP
// state machine (idle, shift, execute) or the IEEE 1149.1 TAP (Shift-IR, Run-Test/Idle, Shift-DR). Only
// instructions that select a register or verify are ever given; nothing is programmed or erased.
#pragma once

#include <functional>
#include <optional>

#include "doctor/internal/session.h"
#include "engine/instruction_set.h"

namespace torvex::doctor {

class ChainAccess {
public:
    // The chain in s.rows, from idle (Run-Test/Idle).
    explicit ChainAccess(Session& s);
    ~ChainAccess();

    // Each device gets the instruction `of` its row gives, flowthru when none; it takes effect (the chain
    // in execute, or Run-Test/Idle).
    void load(const std::function<std::optional<Instruction>(int row)>& of);
    // One clock in execute (Run-Test/Idle): a verify loads its data register.
    void pulse();
    // The selected registers, in series: `in` shifted in, what came out before each clock.
    Bits shift_data(const Bits& in);

private:
    Session& s_;
    enum class State { idle, shift, execute } state_ = State::idle;
};

// Bits of `length`-bit registers of the devices for which `selected(row)` holds, from a shift_data read:
// the register of position p (1 = first), or empty when that device's register was not in the shift.
std::vector<Bits> registers_by_position(const std::vector<int>& rows, const Bits& out,
                                        const std::function<int(int row)>& length);

}  // namespace torvex::doctor

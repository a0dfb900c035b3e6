// The named vector sequences: reset, JTAG re-entry, the state move to the shift state and back, the
// verify-ID instruction and the boundary-scan enable.
#include "ate/internal/vector_walk.h"

namespace torvex::ate {

// Both bit buffers are sized for the longest step, eight bits to a byte and rounded up: 17 bits
// need 3 bytes.
VectorWalk::VectorWalk(const stream::TurboStream& stream, const VectorOptions& options, VectorOutput& out)
    : stream_(stream),
      out_(out),
      offsets_(stream.bit_offsets()),
      bits_(stream),
      jtag_(stream.summary.jtag),
      devices_(stream.summary.last_chip_index + 1),
      erase_ms_(stream.summary.erase_pulse_ms),
      program_ms_(stream.summary.program_pulse_ms),
      last_step_(stream.summary.last_step),
      blank_check_end_(stream.summary.blank_check_end),
      verify_(options.verify_after_erase),
      a_(stream.greatest_length() / 8 + 1),
      b_(stream.greatest_length() / 8 + 1) {}

// With JTAG, MODE stays high over seven SCLK pulses, more than the five that reset any TAP; one
// pulse with MODE low then leaves it in Run-Test/Idle, which tap_state_ 0 stands for.
void VectorWalk::reset_sequence() {
    emit_all({"0000X", "0100X", "N$ wait 10m", "0110X", "0100X"});
    if (jtag_)
        for (int k = 0; k < 6; ++k) emit_all({"0110X", "0100X"});
    emit("0000X");
    if (jtag_) {
        emit_all({"0010X", "0000X"});
        tap_state_ = 0;
    }
}

void VectorWalk::jtag_reentry() {
    emit_all({"0100X", "0110X", "0100X", "0000X", "0010X", "0000X", "0010X", "0000X"});
}

// In ISP mode a longer chain holds MODE and SDI high for one more vector per five further devices:
// 11 devices add two.
void VectorWalk::state_move() {
    if (!jtag_) {
        emit_all({"0000X", "0100X", "0101X"});
        for (int k = 0; k < (devices_ - 1) / 5; ++k) emit("0101X");
        emit_all({"0111X", "0101X", "0100X", "0000X"});
        return;
    }
    // The clocks with MODE high depend on where the TAP is: state 1 is Shift-IR and 2 is Shift-DR,
    // both already left for Exit1 by the last bit shifted. From 2, three clocks high and two low
    // reach Shift-IR; from -1, one high and one low reach Run-Test/Idle.
    int clocks = 0;
    switch (tap_state_) {
        case -1: clocks = 1, tap_state_ = 0; break;
        case 0: clocks = 2, tap_state_ = 1; break;
        case 1: clocks = 2, tap_state_ = 2; break;
        case 2: clocks = 3, tap_state_ = 1; break;
        default: clocks = 0; break;
    }
    emit("0000X");
    for (int k = 0; k < clocks; ++k) emit_all({"0100X", "0110X", "0100X"});
    emit_all({"0000X", "0010X", "0000X"});
    if (clocks >= 2) emit_all({"0000X", "0010X", "0000X"});
    if (tap_state_ > 2) tap_state_ = 1;
}

// Clocks in the five bits 1, 0, 1, 0, 1. In JTAG mode the last one goes with MODE high, which
// takes the TAP out of its shift state.
void VectorWalk::verify_id_instruction(bool jtag_mode) {
    emit_all({"0001X", "0011X", "0001X", "0000X", "0010X", "0001X", "0011X", "0001X", "0000X", "0010X", "0000X"});
    if (jtag_mode)
        emit_all({"0101X", "0111X", "0101X"});
    else
        emit_all({"0001X", "0011X", "0001X"});
    emit("0000X");
}

void VectorWalk::bscan_enable() {
    emit("N Begin the bscanEN sequence");
    const bool jtag = jtag_;
    jtag_ = false;  // the chain is still in ISP mode until the enable is shifted in
    const auto instructions = [&] {
        for (int k = 0; k < devices_ - 1; ++k) verify_id_instruction(false);
        verify_id_instruction(true);
    };
    state_move();
    instructions();
    for (int round = 0; round < 2; ++round) {
        // Three clocks with MODE high and two low lead from Exit1-IR back to Shift-IR, so the
        // instructions go in three times altogether.
        for (int k = 0; k < 3; ++k) emit_all({"0100X", "0110X", "0100X"});
        emit_all({"0000X", "0010X", "0000X", "0010X", "0000X"});
        instructions();
    }
    emit_all({"0100X", "0110X", "0100X", "0000X", "0010X", "0000X"});
    emit("N End of the bscanEN sequence");
    jtag_ = jtag;
    // The TAPs end in Run-Test/Idle, as entering JTAG mode leaves them: the next state move counts from 0.
    tap_state_ = 0;
}

}  // namespace torvex::ate

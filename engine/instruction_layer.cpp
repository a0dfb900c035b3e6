// State walks, instruction loading with flowthru padding, the switch to JTAG operation, and the cycles.
#include "engine/instruction_layer.h"

#include <array>
#include <cstdio>

namespace torvex {

namespace {

constexpr std::int32_t kIdleStepMs = 2;
constexpr std::int32_t kSlowStepMs = 1;
constexpr int kIdleClocks = 7;  // MODE-high clocks that reach idle / Test-Logic-Reset from any state

// The ISP state step: one clock with MODE and SDI high.
constexpr std::array<std::uint8_t, 6> kIspStep{0x04, 0x05, 0x07, 0x05, 0x04, 0x00};

// JTAG state moves by TapState: TMS-high clocks, then TMS-low clocks, and the state reached.
struct JtagMove {
    TapState from;
    int tms_high;
    int tms_low;
    TapState to;
};
// Each starting state appears once. The shift rows start from Exit1 because the last bit shifted
// goes out with TMS high, which has already left the Shift state. kUnknown has no row and gets the
// fallback in move_to_next_state.
constexpr std::array<JtagMove, 4> kJtagMoves{{
    {tap::kExit1Ir, 1, 1, tap::kIdle},     // Exit1-IR -> Update-IR -> Run-Test/Idle
    {tap::kIdle, 2, 2, tap::kShiftIr},     // Run-Test/Idle -> Select-DR -> Select-IR -> Capture-IR -> Shift-IR
    {tap::kShiftIr, 2, 2, tap::kShiftDr},  // Exit1-IR -> Update-IR -> Select-DR -> Capture-DR -> Shift-DR
    {tap::kShiftDr, 3, 2, tap::kShiftIr},  // Exit1-DR -> Update-DR -> Select-DR -> Select-IR -> Capture-IR -> Shift-IR
}};

void tms_high_clocks(Signals& s, int count) {
    s.out(0x00);
    for (int i = 0; i < count; ++i) s.out(wave::kClock0Mode);
    s.out(0x00);
}

// The same number means different things by chain type: kIdle is the execute state only in a JTAG
// chain. States outside these cases write no line.
void trace_state(ChainDriver& d) {
    if (!d.trace.on()) return;
    const TapState t = d.context.tap_state;
    if (t == tap::kShiftIr)
        d.trace.line("moved to shift state...\n");
    else if (t == tap::kShiftDr || (d.jtag() && t == tap::kIdle))
        d.trace.line("moved to execute state...\n");
}

void trace_instruction(ChainDriver& d, Instruction instruction, int position) {
    if (!d.trace.on()) return;
    const DeviceEntry& device = device_row(row_at_position(d.context, position));
    // Copied into strings because %s needs a terminating zero, which a string view does not
    // promise. snprintf cuts a line too long for the buffer.
    const std::string model(device.model_name);
    const std::string name(instruction_info(instruction).name);
    char text[96];
    std::snprintf(text, sizeof text, "  instruct %*s[% 2d] = %s\n", 13, model.c_str(), position, name.c_str());
    d.trace.line(text);
}

// Wraps from 2 back to 1, so once shifting has begun the steps alternate between shift and
// execute.
void count_isp_step(EngineContext& c) {
    ++c.tap_state;
    if (c.tap_state > tap::kShiftDr) c.tap_state = tap::kShiftIr;
}

void pulse(Signals& s, const DeviceEntry& device, PulseKind kind) {
    switch (kind) {
        case PulseKind::program: pulse_program(s, device); break;
        case PulseKind::erase: pulse_erase(s, device); break;
        case PulseKind::verify: pulse_verify(s, device); break;
    }
}

}  // namespace

// Holds 0x04 while 0x02 rises and falls. The first clock is written out with a pause after each
// level; the loop starts at 1 and adds the other six at full speed, seven in all.
void move_to_idle(ChainDriver& d) {
    Signals s = d.signals();
    Clock& clock = s.clock();
    s.out(0x00);
    delay_ms(clock, kIdleStepMs);
    s.out(0x04);
    delay_ms(clock, kIdleStepMs);
    s.out(0x06);
    delay_ms(clock, kIdleStepMs);
    s.out(0x04);
    for (int i = 1; i < kIdleClocks; ++i) {
        s.out(0x06);
        s.out(0x04);
    }
    s.out(0x00);
    delay_ms(clock, kIdleStepMs);
    if (d.jtag()) {
        // The clocks above leave a TAP in Test-Logic-Reset; one more with TMS low takes it to
        // Run-Test/Idle, which is what tap_state then records.
        clock_pulse(s);
        d.context.tap_state = tap::kIdle;
    }
    d.trace.line("moved to idle    state...\n");
}

// An ISP chain has one kind of step, so only the count changes. A JTAG chain looks up its move:
// from kIdle, two clocks with TMS high and two with it low, ending as kShiftIr. tap_state must
// therefore match where the devices really are.
void move_to_next_state(ChainDriver& d) {
    Signals s = d.signals();
    EngineContext& c = d.context;
    if (!d.jtag()) {
        s.out(kIspStep);
        count_isp_step(c);
        trace_state(d);
        return;
    }
    JtagMove move{c.tap_state, 0, 1, c.tap_state};  // unknown state: one TMS-low clock, state unchanged
    for (const auto& m : kJtagMoves)
        if (m.from == c.tap_state) move = m;
    tms_high_clocks(s, move.tms_high);
    for (int i = 0; i < move.tms_low; ++i) clock_pulse(s);
    c.tap_state = move.to;
    trace_state(d);
}

// Writes the same levels as kIspStep but holds the data for 1 ms before the clock rises and, in a
// JTAG chain, holds the clock high for 1 ms too. In a JTAG chain it must start from Run-Test/Idle,
// since it never looks at tap_state.
void slow_next_state(ChainDriver& d) {
    Signals s = d.signals();
    s.out(0x04);
    s.out(0x05);
    delay_ms(s.clock(), kSlowStepMs);
    s.out(0x07);
    if (d.jtag()) delay_ms(s.clock(), kSlowStepMs);
    s.out(0x05);
    s.out(0x04);
    s.out(0x00);
    if (d.jtag()) {
        // The MODE-high edge above took Run-Test/Idle to Select-DR; on through Select-IR and Capture-IR to Shift-IR.
        clock_mode_pulse(s);
        clock_pulse(s);
        clock_pulse(s);
        d.context.tap_state = tap::kShiftIr;
    } else {
        count_isp_step(d.context);
    }
    trace_state(d);
}

// Sends the lowest bit first: opcode 5 goes out as 1, 0, 1 and then zeros. With JTAG on, the last
// bit has MODE high and so moves the TAP to Exit1-IR, which may happen only at the end of the
// whole chain's bits.
void shift_instruction(ChainDriver& d, Instruction instruction, int position) {
    trace_instruction(d, instruction, position);
    Signals s = d.signals();
    const std::uint8_t opcode = instruction_info(instruction).opcode;
    for (int bit = 0; bit < kInstructionBits; ++bit) {
        const bool one = ((opcode >> bit) & 1) != 0;
        const bool last = bit == kInstructionBits - 1;
        if (last && d.jtag())
            one ? clock_1_mode(s) : clock_0_mode(s);
        else
            one ? clock_1(s) : clock_0(s);
    }
}

// Shifts for the devices beyond the current one, the farthest first, since the first bits in
// travel the farthest. The JTAG flag is off meanwhile so that no instruction but the chain's last
// ends with MODE high.
void pad_before(ChainDriver& d) {
    EngineContext& c = d.context;
    d.remembered_jtag_flag = c.jtag_flag;
    c.jtag_flag = 0;
    for (int position = c.chain_length; position > c.current_position; --position)
        shift_instruction(d, Instruction::flowthru, position);
    // At position 1 the device's own instruction is the last one shifted, so the flag must be back
    // before it.
    if (c.current_position == 1) c.jtag_flag = d.remembered_jtag_flag;
}

// Needs pad_before to have run first, which stores the flag restored here. It comes back just
// before position 1, whose last bit ends the chain's shift.
void pad_after(ChainDriver& d) {
    EngineContext& c = d.context;
    for (int position = c.current_position - 1; position >= 1; --position) {
        if (position == 1) c.jtag_flag = d.remembered_jtag_flag;
        shift_instruction(d, Instruction::flowthru, position);
    }
    c.jtag_flag = d.remembered_jtag_flag;
}

// With four devices and current position 2, flowthru goes to 4 and 3, the instruction to 2 and
// flowthru to 1. The chain must already be in its shift state.
void load_instruction(ChainDriver& d, Instruction instruction) {
    pad_before(d);
    shift_instruction(d, instruction, d.context.current_position);
    pad_after(d);
}

// Loads the instruction into the whole chain three times, once after a state step and twice after
// TMS moves. It forces jtag_flag to 0 and 1 along the way, so the entry value is kept and put back
// at the end.
void enter_jtag_mode(ChainDriver& d) {
    Trace::Scope scope(d.trace, "enter_jtag_mode");
    EngineContext& c = d.context;
    const std::int16_t remembered = c.jtag_flag;
    Signals s = d.signals();
    // "verify bscan id" into every device, TMS high on the chain's last bit.
    auto chain_long_bscan_id = [&] {
        c.jtag_flag = 0;
        for (int position = c.chain_length; position > 1; --position)
            shift_instruction(d, Instruction::verify_bscan_id, position);
        c.jtag_flag = 1;
        shift_instruction(d, Instruction::verify_bscan_id, 1);
    };
    move_to_next_state(d);
    chain_long_bscan_id();
    for (int round = 0; round < 2; ++round) {
        // From Exit1-IR, three clocks with TMS high pass Update-IR and Select-DR to Select-IR; the
        // two low ones go through Capture-IR to Shift-IR, ready for the next load.
        for (int i = 0; i < 3; ++i) clock_mode_pulse(s);
        clock_pulse(s);
        clock_pulse(s);
        chain_long_bscan_id();
    }
    // Exit1-IR to Update-IR, then Run-Test/Idle, matching the kIdle recorded below.
    clock_mode_pulse(s);
    clock_pulse(s);
    c.jtag_flag = remembered;
    c.tap_state = tap::kIdle;
    d.trace.line("moved to jtag    mode...\n");
}

// Starts and ends in the instruction shift state, so cycles can follow one another. In a JTAG
// chain shift_bits must send its last bit with MODE high, because the closing move counts from
// Exit1-DR.
void load_data_cycle(ChainDriver& d, const std::function<void(ChainDriver&)>& shift_bits) {
    load_instruction(d, Instruction::data_register_shift);
    move_to_next_state(d);
    shift_bits(d);
    move_to_next_state(d);
}

void execute_cycle(ChainDriver& d, Instruction instruction, PulseKind kind, ReturnStep return_step) {
    load_instruction(d, instruction);
    // After the load tap_state still says kShiftIr, whose move would go on to Shift-DR. Changing
    // it to kExit1Ir sends the next move to Run-Test/Idle, where the pulse has to take place.
    if (d.jtag()) d.context.tap_state = tap::kExit1Ir;
    move_to_next_state(d);
    Signals s = d.signals();
    pulse(s, current_device(d.context), kind);
    if (return_step == ReturnStep::slow)
        slow_next_state(d);
    else
        move_to_next_state(d);
}

// Pulses the device with a verify, then shifts the data register out. It makes no closing state
// move, so the chain is left in the data state and the caller must step on.
void read_data_cycle(ChainDriver& d, Instruction instruction, std::span<std::uint8_t> bits) {
    execute_cycle(d, instruction, PulseKind::verify, ReturnStep::normal);
    load_instruction(d, Instruction::data_register_shift);
    move_to_next_state(d);
    Signals s = d.signals();
    std::size_t first = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // Sampled before the clock, since the clock brings the next bit to the output. Only the
        // index is known here; the level can be read after the flush, and first + i relies on no
        // other samples being taken in between.
        const std::size_t at = s.sample();
        if (i == 0) first = at;
        // The last bit goes out with MODE high to leave Shift-DR, as the kShiftDr move expects.
        if (d.jtag() && i + 1 == bits.size())
            clock_mode_pulse(s);
        else
            clock_pulse(s);
    }
    const auto answers = s.flush();
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = Signals::level(answers, first + i) ? 1 : 0;
}

}  // namespace torvex

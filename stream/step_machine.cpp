// The cable side of one stream step.
#include "stream/internal/step_machine.h"

#include <array>

#include "engine/instruction_layer.h"
#include "engine/signals.h"

namespace torvex::stream {

namespace {
// How many times finish writes 0x00 after a verify instruction's clock edge.
constexpr int kVerifyWrites = 30;
constexpr int kLongVerifyWrites = 300;
}  // namespace

StepMachine::StepMachine(ChainDriver& driver, const TurboStream& stream)
    : a(stream.summary.greatest_step_length),
      b(stream.summary.greatest_step_length),
      coverage(stream.summary.last_chip_index + 1),
      d_(driver),
      signals_(driver.signals()),
      stream_(stream),
      reader_(stream) {}

void StepMachine::shift(int length, StepRecord& step, int chip) {
    const bool jtag_chain = jtag();
    const int own_first = length - kInstructionBits * (chip + 1);
    const int own_end = length - kInstructionBits * chip;
    constexpr int kLongestInstruction = kInstructionBits * 60;
    std::array<bool, kLongestInstruction> shifted{};
    for (int k = 0; k < length; ++k) {
        bool bit = reader_.next();
        if (chip >= 0 && (k < own_first || k >= own_end)) bit = jtag_chain;
        if (k < kLongestInstruction) shifted[static_cast<std::size_t>(k)] = bit;
        level(bit ? 1 : 0);
        clock(jtag_chain && k == length - 1);
    }
    if (step.step >= kHeaderSteps && length <= kLongestInstruction)
        coverage.instruction(length, [&](int s) { return shifted[static_cast<std::size_t>(s)]; });
    if (!ready && !jtag_chain) return;
    ready = false;
    sdi_ = 0;
    const bool pulse = step.pulse != PulseAfter::none;
    if (jtag_chain && pulse) d_.context.tap_state = tap::kExit1Ir;
    move_to_next_state(d_);
}

// One clock at the present SDI level; the last bit of a JTAG shift has TMS high, which leaves the shift.
void StepMachine::clock(bool leave_shift) {
    const std::uint8_t v = sdi_;
    if (leave_shift) {
        out(static_cast<std::uint8_t>(v | kDataMode));
        out(static_cast<std::uint8_t>(v | kDataMode | kDataSclk));
        out(static_cast<std::uint8_t>(v | kDataMode));
        out(v);
    } else {
        out(static_cast<std::uint8_t>(v | kDataSclk));
        out(v);
    }
}

void StepMachine::shift_with_pulse(int length, StepRecord& step, PulseAfter pulse, std::uint16_t ms, int chip) {
    // The pulse must be recorded before shifting, because shift reads it to choose the TAP state.
    step.pulse = pulse;
    step.pulse_ms = ms;
    shift(length, step, chip);
}

bool StepMachine::common_body_step(int step, const StepRole& role, int length, StepRecord& rec) {
    switch (role.kind) {
        case StepKind::instruction: shift(length, rec); return true;
        case StepKind::address: data_phase(step, length, {.in = DataIn::stream, .keep = &a}, rec); return true;
        case StepKind::read_back:  // a separate read-back of the data verified last
            pending = false;
            shift(length, rec);
            data_phase(step, read_back_length(step), {.compare = true}, rec);
            return true;
        default: return false;
    }
}

int StepMachine::read_back_length(int step) const {
    if (step >= stream_.summary.blank_check_end) return remembered;
    // Every row the group checks is in the chain, a 6320X row with its even read: as many bits as the
    // group's first data step.
    const int first_data = group_step(group_start(step), BodyType::even_data);
    return stream_.steps[static_cast<std::size_t>(first_data)];
}

bool StepMachine::registers_selected(int step) const {
    return stream_.steps[static_cast<std::size_t>(step - 1)] != 0;  // the data-shift instruction before it
}

// Reads stream bits into the buffer without touching the cable.
void StepMachine::store(BitBuffer& buffer, int length) {
    for (int s = 0; s < length; ++s) buffer.set(static_cast<std::size_t>(s), reader_.next());
}

void StepMachine::data_phase(int step, int n, const DataPhase& phase, StepRecord& rec) {
    const bool compare = phase.compare;
    const bool jtag_chain = jtag();
    rec.data_phase = true;
    if (jtag_chain && n == 0) {
        clock_mode_pulse(signals_);
        sdi_ = 0;
        return;
    }
    in_run_ = false;
    // Each compared bit is sampled before its clock and the phase is flushed once; the expected bit is
    // taken before a data shift overwrites it.
    expected_.clear();
    std::size_t first = 0;
    for (int s = 0; s < n; ++s) {
        const auto k = static_cast<std::size_t>(s);
        const bool expected = b.get(k);
        if (phase.in == DataIn::stream) {
            const bool d = reader_.next();
            phase.keep->set(k, d);
            if (d) ++ones;
            level(d ? 1 : 0);
        } else if (phase.in == DataIn::ones) {
            level(1);
        }
        if (compare) {
            const std::size_t at = signals_.sample();
            if (s == 0) first = at;
            expected_.push_back(expected ? 1 : 0);
        }
        clock(jtag_chain && s == n - 1);
    }
    if (!compare) return;
    const auto answers = signals_.flush();
    for (std::size_t k = 0; k < expected_.size(); ++k)
        compare_bit(step, k, Signals::level(answers, first + k) == (expected_[k] != 0), rec);
    if (step == static_cast<int>(HeaderStep::signature_mask) && !jtag_chain) end_signature_run(rec);
    if (step >= kHeaderSteps) coverage.compared(n);
}

// `matches`: SDO was the expected bit s of B (taken before a data shift overwrote it).
void StepMachine::compare_bit(int step, std::size_t s, bool matches, StepRecord& rec) {
    if (step == static_cast<int>(HeaderStep::signature_mask) && !jtag()) {
        // The signature: each run of mask-1 bits is one chip's ID field. A run that matches in every
        // bit is a chip that answers the non-ISP signature.
        if (a.get(s)) {
            if (!in_run_) {
                in_run_ = true;
                run_ok_ = true;
            }
            if (!matches) run_ok_ = false;
        } else {
            end_signature_run(rec);
        }
        return;
    }
    if (matches) return;
    ++rec.failures;
    rec.code = step < kHeaderSteps ? result::kUnrecognizedDevice : result::kVerifyFailed;
}

void StepMachine::end_signature_run(StepRecord& rec) {
    // A full match counts as one failure here. Clearing in_run_ afterwards keeps a later call from
    // counting the run twice.
    if (in_run_ && run_ok_) {
        ++rec.failures;
        rec.code = result::kNotIspDevice;
    }
    in_run_ = false;
}

void StepMachine::finish(StepRecord& step) {
    Clock& clock = signals_.clock();
    const bool jtag_chain = jtag();
    if (step.pulse == PulseAfter::erase || step.pulse == PulseAfter::program) {
        out(0x00);
        out(0x02);
        out(0x00);
        delay_ms(clock, step.pulse_ms);
        out(0x04);
        out(0x05);
        delay_ms(clock, 1);
        out(0x07);
        if (jtag_chain) delay_ms(clock, 1);
        out(0x05);
        out(0x04);
        out(0x00);
        if (jtag_chain) {
            clock_mode_pulse(signals_);
            clock_pulse(signals_);
            clock_pulse(signals_);
            d_.context.tap_state = tap::kShiftIr;
        } else if (step.pulse == PulseAfter::erase) {
            // Back through idle to the shift state, slowly, as the erase wants.
            for (std::uint8_t v : {0x04, 0x06, 0x04, 0x00, 0x04, 0x05}) out(v);
            delay_ms(clock, 2);
            out(0x07);
            out(0x05);
            out(0x04);
            delay_ms(clock, 1);
            out(0x00);
        }
        sdi_ = 0;
        ready = true;
        return;
    }
    const bool verify = step.pulse == PulseAfter::verify || step.pulse == PulseAfter::long_verify;
    if (ready || !(step.data_phase || verify)) return;
    if (verify) {
        out(kDataSclk);
        const int writes = step.pulse == PulseAfter::long_verify ? kLongVerifyWrites : kVerifyWrites;
        for (int k = 0; k < writes; ++k) out(0x00);
    }
    sdi_ = 0;
    move_to_next_state(d_);
    ready = true;
}

}  // namespace torvex::stream

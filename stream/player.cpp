// The stream player: each step classified and done, its comparisons counted; the play stops after the
// first step that counted a failure.
#include "stream/internal/player.h"

#include <cstdio>
#include <new>

#include "engine/instruction_layer.h"
#include "engine/signals.h"
#include "stream/internal/step_machine.h"

namespace torvex::stream {

namespace {

const char* part_word(StepPart part) {
    switch (part) {
        case StepPart::header: return "header";
        case StepPart::blank_check: return "blank check";
        case StepPart::row_group: return "row group";
        case StepPart::final_step: break;
    }
    return "final";
}

void trace_step(ChainDriver& d, const TurboStream& s, int step) {
    if (!d.trace.on()) return;
    char text[96];
    const int type = step < kHeaderSteps ? -1 : body_type(step);  // the number the stored files use
    std::snprintf(text, sizeof text, "  stream step %5d  %-11s type %2d  length %5d\n", step,
                  part_word(s.part_of(step)), type, s.steps[static_cast<std::size_t>(step)]);
    d.trace.line(text);
}

class Player {
public:
    Player(ChainDriver& d, const TurboStream& s, std::uint16_t erase_ms, std::uint16_t program_ms)
        : d_(d), s_(s), m_(d, s), erase_ms_(erase_ms), program_ms_(program_ms) {}

    PlayOutcome run(const StepProgress& progress, const StopCheck& stop) {
        move_to_idle(d_);
        move_to_next_state(d_);
        move_to_idle(d_);
        if (m_.jtag()) {
            Signals sig = d_.signals();
            clock_mode_pulse(sig);
            clock_pulse(sig);
            clock_pulse(sig);
            d_.context.tap_state = tap::kShiftDr;
        }
        const int last = s_.last_step();
        for (int i = 0; i <= last; ++i) {
            if (progress) progress(i, last + 1);
            if (stop && group_starts(i) && stop()) return {result::kInterrupted, i};
            trace_step(d_, s_, i);
            StepRecord rec{.step = i};
            if (i < kHeaderSteps)
                header_step(i, rec);
            else
                body_step(i, rec);
            m_.finish(rec);
            if (rec.failures != 0) return {rec.code, i};
        }
        if (progress) progress(last + 1, last + 1);
        move_to_idle(d_);
        d_.signals().out(kDataReleaseValue);
        // A play that compared nothing of a chip it programs or verifies says nothing of that chip.
        std::vector<int> uncompared = m_.coverage.uncompared();
        if (!uncompared.empty()) return {result::kVerifyFailed, last, std::move(uncompared)};
        return {result::kOk, last, {}};
    }

private:
    int length(int i) const { return s_.steps[static_cast<std::size_t>(i)]; }
    // The step's bits, then the pulse its role waits for, as long as this play makes it.
    void shift_and_wait(int n, const StepRole& role, StepRecord& rec) {
        const std::uint16_t ms = role.wait == Wait::erase_pulse     ? erase_ms_
                                 : role.wait == Wait::program_pulse ? program_ms_
                                                                    : 0;
        m_.shift_with_pulse(n, rec, pulse_after(role.wait), ms);
    }
    // Blank-check groups and row groups alike; the final step follows the last group.
    static bool group_starts(int i) { return i >= kHeaderSteps && group_start(i) == i; }

    // Bit s of the expected value just stored into B; 0 past the step's `n` bits.
    auto expected_bit(int n) const {
        return [this, n](int s) { return s < n && m_.b.get(static_cast<std::size_t>(s)); };
    }

    void header_step(int i, StepRecord& rec) {
        const int n = length(i);
        const bool jtag = m_.jtag();
        const StepRole role = header_role(s_.summary, i);
        switch (static_cast<HeaderStep>(i)) {
            case HeaderStep::identification:
            case HeaderStep::signature:
                m_.store(m_.b, n);
                if (i == static_cast<int>(HeaderStep::identification) && !jtag)
                    m_.coverage.learn_isp_codes(expected_bit(n));
                else if (i == static_cast<int>(HeaderStep::identification))
                    m_.coverage.learn_jtag_ids(expected_bit(n));
                else if (jtag)
                    m_.coverage.learn_jtag_codes(expected_bit(n));
                if (role.compare == Compare::identification) {
                    m_.data_phase(i, n, {.in = jtag ? DataIn::ones : DataIn::kept, .compare = true}, rec);
                    m_.ready = false;
                }
                return;
            case HeaderStep::signature_instruction:
                if (n == 0) return;
                shift_and_wait(n, role, rec);
                return;
            case HeaderStep::data_instruction:
                if (n != 0) m_.shift(n, rec);
                return;
            case HeaderStep::signature_mask:
                m_.store(m_.a, n);
                if (role.compare == Compare::signature && n != 0) m_.data_phase(i, n, {.compare = true}, rec);
                return;
            case HeaderStep::erase:
                if (!jtag && n == 0) return;
                erase_step(n, role, rec);
                return;
        }
    }

    void erase_step(int n, const StepRole& role, StepRecord& rec) {
        move_to_idle(d_);
        if (m_.jtag()) {
            // The instruction walk needs the chain's length: the stream's, whatever the last scan found.
            const std::int16_t scanned = d_.context.chain_length;
            d_.context.chain_length = static_cast<std::int16_t>(s_.summary.last_chip_index + 1);
            enter_jtag_mode(d_);
            d_.context.chain_length = scanned;
        }
        move_to_next_state(d_);
        if (erase_ms_ == 0) {
            m_.pass_over(n);
            return;
        }
        shift_and_wait(n, role, rec);
    }

    void body_step(int i, StepRecord& rec) {
        const int n = length(i);
        const StepRole role = step_role(s_.summary, i);
        if (n == 0) {
            if (role.kind == StepKind::data) m_.remembered = 0;
            return;
        }
        if (role.part == StepPart::final_step) {
            // The security fuse: never in a verification.
            if (program_ms_ == 0 || erase_ms_ == 0) {
                m_.pass_over(n);
                return;
            }
            shift_and_wait(n, role, rec);
            return;
        }
        if (erase_ms_ == 0 && role.part == StepPart::blank_check) {
            if (role.kind != StepKind::data) m_.pass_over(n);
            return;
        }
        if (m_.common_body_step(i, role, n, rec)) return;
        switch (role.kind) {
            case StepKind::data: data(i, n, role, rec); return;
            case StepKind::program:
                // Data of all ones programs nothing: no instruction, no pulse.
                if (program_ms_ == 0 || m_.remembered == 0 || m_.ones == m_.remembered)
                    m_.pass_over(n);
                else
                    shift_and_wait(n, role, rec);
                return;
            default: shift_and_wait(n, role, rec); return;  // the verify
        }
    }

    // A data step: above Q the stream's data, kept as the expected value of its read-back; in the blank
    // check nothing is shifted in and erased rows read all ones. The read-back of the data before rides on
    // the same shift.
    void data(int i, int n, const StepRole& role, StepRecord& rec) {
        m_.ones = 0;
        if (role.shift == Shift::read_only) {
            m_.b.fill_ones(static_cast<std::size_t>(n));
            // A selected data register is shifted through: with the read of the group before, unless that
            // was read back on its own.
            if (m_.pending || m_.registers_selected(i)) m_.data_phase(i, n, {.compare = m_.pending}, rec);
        } else {
            m_.data_phase(i, n, {.in = DataIn::stream, .keep = &m_.b, .compare = m_.pending}, rec);
        }
        m_.pending = true;
        m_.remembered = n;
    }

    ChainDriver& d_;
    const TurboStream& s_;
    StepMachine m_;
    std::uint16_t erase_ms_;
    std::uint16_t program_ms_;
};

}  // namespace

PlayOutcome play_stream(ChainDriver& driver, const TurboStream& stream, std::uint16_t erase_pulse_ms,
                        std::uint16_t program_pulse_ms, const StepProgress& progress, const StopCheck& stop) {
    try {
        // The step machine's buffers are allocated in this constructor, before run drives the
        // first signal.
        Player player(driver, stream, erase_pulse_ms, program_pulse_ms);
        return player.run(progress, stop);
    } catch (const std::bad_alloc&) {
        return {kNoBufferMemory, 0};
    }
}

}  // namespace torvex::stream

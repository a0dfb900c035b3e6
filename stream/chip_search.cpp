// The failing-chip search: the end of the stream replayed with one chip verifying and every other chip
// given no-operation (ISP) or bypass (JTAG), so that their data registers keep the expected data shifted
// into them and only the chip searched for can make a comparison fail.
#include <new>

#include "stream/internal/player.h"
#include "stream/internal/step_machine.h"

namespace torvex::stream {

namespace {

class ChipReplay {
public:
    ChipReplay(ChainDriver& d, const TurboStream& s, int failing_step, int chip)
        : s_(s), m_(d, s), f_(failing_step), chip_(chip) {
        const int q = s.summary.blank_check_end;
        const int start = f_ < q ? kHeaderSteps : q;
        m_.reader().seek(s.bit_offsets()[static_cast<std::size_t>(start)]);
        start_ = start;
        h_ = group_start(f_);
        // A failure before the group's odd half (its first data shift, or an even read-back) can be the
        // read of the odd half of the group before: replay that group as well.
        if (h_ > kHeaderSteps + kGroupSteps && body_type_of(f_) < BodyType::odd_data_instruction) h_ -= kGroupSteps;
    }

    EngineResult run() {
        // A failure in the first blank-check group cannot be searched: no data register is selected there
        // before its verify, so the other chips' registers cannot be given the ones an erased chip reads.
        if (f_ < s_.summary.blank_check_end && h_ == kHeaderSteps) return result::kOk;
        for (int i = start_; i <= f_; ++i) {
            StepRecord rec{.step = i};
            step(i, rec);
            m_.finish(rec);
            if (rec.failures != 0) return result::kVerifyFailed;
        }
        return result::kOk;
    }

private:
    int length(int i) const { return s_.steps[static_cast<std::size_t>(i)]; }

    void step(int i, StepRecord& rec) {
        const int n = length(i);
        const StepRole role = step_role(s_.summary, i);
        if (n == 0) {
            if (role.kind == StepKind::data) m_.remembered = 0;
            return;
        }
        if (i < h_) {
            // Only the address registers follow the play.
            if (body_type_of(i) == BodyType::address_instruction)
                m_.shift(n, rec);
            else if (role.kind == StepKind::address)
                m_.data_phase(i, n, {.in = DataIn::stream, .keep = &m_.a}, rec);
            else if (s_.stores_bits(i))
                m_.pass_over(n);
            return;
        }
        if (role.part == StepPart::final_step) {
            m_.pass_over(n);
            return;
        }
        if (m_.common_body_step(i, role, n, rec)) return;
        switch (role.kind) {
            case StepKind::data: data(i, n, role, rec); return;
            case StepKind::program: m_.pass_over(n); return;  // nothing is programmed
            default:                                          // the verify: only the chip searched for verifies
                m_.shift_with_pulse(n, rec, PulseAfter::long_verify, 0, chip_);
                return;
        }
    }

    // In the blank check the other chips' registers are filled with ones, what an erased chip reads, so
    // that only the chip searched for can differ. The first blank-check group selects no data register
    // before its verify; there nothing is shifted in.
    void data(int i, int n, const StepRole& role, StepRecord& rec) {
        m_.ones = 0;
        if (role.shift == Shift::read_only) {
            m_.b.fill_ones(static_cast<std::size_t>(n));
            const bool registers_selected = i >= kHeaderSteps + kGroupSteps;
            if (registers_selected || m_.pending)
                m_.data_phase(i, n, {.in = registers_selected ? DataIn::ones : DataIn::kept, .compare = m_.pending},
                              rec);
        } else {
            m_.data_phase(i, n, {.in = DataIn::stream, .keep = &m_.b, .compare = m_.pending}, rec);
        }
        m_.pending = true;
        m_.remembered = n;
    }

    const TurboStream& s_;
    StepMachine m_;
    int f_;
    int chip_;
    int start_ = kHeaderSteps;
    int h_ = kHeaderSteps;
};

}  // namespace

EngineResult find_failing_chip(ChainDriver& driver, const TurboStream& stream, int failing_step, int chip_index) {
    if (failing_step < kHeaderSteps) return result::kUnrecognizedDevice;
    try {
        return ChipReplay(driver, stream, failing_step, chip_index).run();
    } catch (const std::bad_alloc&) {
        return kNoBufferMemory;
    }
}

}  // namespace torvex::stream

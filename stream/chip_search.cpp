// The failing-chip search: the end of the stream replayed with one chip verifying and every other chip
// given no-operation (ISP) or bypass (JTAG), so that their data registers keep the expected data shifted
// into them and only the chip searched for can make a comparison fail.
#include <new>

#include "stream/internal/step_machine.h"
#include "stream/player.h"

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
        h_ = kHeaderSteps + kGroupSteps * ((f_ - kHeaderSteps) / kGroupSteps);
        // The read-back of an even half can fail while the next half's data is shifted: replay the group
        // before as well.
        if (h_ > kHeaderSteps + kGroupSteps && body_type(f_) < 7) h_ -= kGroupSteps;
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
        const int type = body_type(i);
        const bool data_step = type == 3 || type == 8;
        const bool blank_check = i < s_.summary.blank_check_end;
        if (n == 0) {
            if (data_step) m_.remembered = 0;
            return;
        }
        if (i < h_) {
            // Only the address registers follow the play.
            if (type == 0)
                m_.shift(n, rec);
            else if (type == 1)
                m_.data_phase(i, n, &m_.a, false, false, rec);
            else if (s_.stores_bits(i))
                m_.pass_over(n);
            return;
        }
        if (i == s_.last_step()) {
            m_.pass_over(n);
            return;
        }
        if (m_.common_body_step(i, type, n, rec)) return;
        if (type == 3 || type == 8)
            data(i, n, blank_check, rec);
        else if (type == 4 || type == 9)
            m_.pass_over(n);  // nothing is programmed
        else                  // 5, 10: only the chip searched for verifies
            m_.shift_with_pulse(n, rec, PulseAfter::long_verify, 0, chip_);
    }

    // In the blank check the other chips' registers are filled with ones, what an erased chip reads, so
    // that only the chip searched for can differ. The first blank-check group selects no data register
    // before its verify; there nothing is shifted in.
    void data(int i, int n, bool blank_check, StepRecord& rec) {
        m_.ones = 0;
        if (blank_check) {
            m_.b.fill_ones(static_cast<std::size_t>(n));
            const bool registers_selected = i >= kHeaderSteps + kGroupSteps;
            if (registers_selected || m_.pending) m_.data_phase(i, n, nullptr, registers_selected, m_.pending, rec);
        } else {
            m_.data_phase(i, n, &m_.b, false, m_.pending, rec);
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

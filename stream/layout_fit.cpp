// The layout check of a stream read from a file.
#include "stream/internal/layout_fit.h"

#include <initializer_list>

namespace torvex::stream {

namespace {

class Fit {
public:
    explicit Fit(const TurboStream& s)
        : s_(s),
          chips_(s.summary.last_chip_index + 1),
          instruction_(kInstructionBits * chips_),
          program_(s.summary.erase_pulse_ms > 0) {}

    std::optional<std::string> check() {
        header();
        if (!problem_) blank_check();
        if (!problem_) row_groups();
        return problem_;
    }

private:
    int length(int i) const { return s_.steps[static_cast<std::size_t>(i)]; }

    // Step i must have one of `allowed`.
    void expect(int i, std::initializer_list<int> allowed, const char* what) {
        if (problem_) return;
        for (int a : allowed)
            if (length(i) == a) return;
        problem_ = "step " + std::to_string(i) + " (" + what + ") has " + std::to_string(length(i)) +
                   " bits, which no chain of " + std::to_string(chips_) + " chips has there";
    }

    void header() {
        const int n = chips_;
        expect(2, {0, instruction_}, "instruction");
        slot_ = length(2) == 0 ? 0 : kInstructionBits;
        if (s_.summary.jtag) {
            // 32 identification bits for each part that has them, one for every other, 32 ones.
            const int with_id = (length(0) - 32 - n) / 31;
            const bool ids = length(0) >= 32 + n && (length(0) - 32 - n) % 31 == 0 && with_id <= n;
            expect(0, {ids ? length(0) : -1}, "identification check");
            expect(1, {0}, "empty in a JTAG chain");
            expect(3, {8 + 8 * (n - with_id) + with_id}, "second identification check");
            expect(4, {0}, "empty in a JTAG chain");
        } else {
            expect(0, {8 * n + 8}, "identification check");
            expect(1, {slot_ * n}, "instruction");
            if (slot_ == 0) expect(3, {0}, "signature");
            expect(4, {length(3)}, "signature mask");
        }
        for (int i : {5, 6, 7}) expect(i, {0}, "empty");
        expect(8, {program_ ? instruction_ : 0}, "erase instruction");
        const int q = s_.summary.blank_check_end;
        if (!problem_ && q != kHeaderSteps && (!program_ || slot_ == 0))
            problem_ = "a blank check in a stream that erases nothing or has no zanKMR work";
    }

    void blank_check() {
        const int q = s_.summary.blank_check_end;
        for (int base = kHeaderSteps; base < q && !problem_; base += kGroupSteps) {
            const bool first = base == kHeaderSteps;
            for (int type : {0, 5, 7, 10}) expect(base + type, {instruction_}, "blank-check instruction");
            expect(base + 2, {first ? 0 : instruction_}, "blank-check data shift");
            for (int type : {4, 6, 9}) expect(base + type, {0}, "empty in the blank check");
            expect(base + 11, {0, instruction_}, "blank-check read-back");
        }
    }

    void row_groups() {
        const int q = s_.summary.blank_check_end;
        const int last = s_.last_step();
        const int rest = (last - q) % kGroupSteps;
        if (last < q + 7 || (rest != 0 && rest != 7)) {
            problem_ = "the last step is not where a row group ends";
            return;
        }
        // A last group of types 0 to 6 (the UES group) when the final step stands at its type 7.
        const int complete = (last - q) / kGroupSteps;
        const bool one_data_half = length(q + 7) == 0;  // 6320X mode
        const int program = program_ ? instruction_ : 0;
        for (int k = 0; k < complete && !problem_; ++k) {
            const int base = q + kGroupSteps * k;
            expect(base, {slot_ * chips_}, "address instruction");
            if (k > 0) expect(base + 1, {0, 1}, "address shift");
            expect(base + 2, {instruction_}, "data shift");
            if (length(base + 3) == 0) problem_ = "step " + std::to_string(base + 3) + " (row data) is empty";
            expect(base + 4, {program}, "program instruction");
            expect(base + 5, {instruction_}, "verify instruction");
            expect(base + 6, {0, instruction_}, "read-back");
            expect(base + 11, {0, instruction_}, "read-back");
            if (one_data_half) {
                for (int type : {8, 9, 10}) expect(base + type, {0}, "empty in 6320X mode");
                continue;
            }
            expect(base + 7, {instruction_}, "data shift");
            // With zanKMR work its longest row has data in every half; without, a zanTRV part that is only
            // verified has none in its second special row.
            if (slot_ != 0 && length(base + 8) == 0)
                problem_ = "step " + std::to_string(base + 8) + " (row data) is empty";
            expect(base + 9, {program}, "program instruction");
            expect(base + 10, {instruction_}, "verify instruction");
        }
        if (rest == 7) {
            const int base = q + kGroupSteps * complete;
            expect(base, {0}, "no address instruction in the UES group");
            expect(base + 1, {0}, "no address in the UES group");
            for (int type : {2, 4, 5, 6}) expect(base + type, {0, instruction_}, "UES group instruction");
        }
        expect(last, {0, slot_ * chips_}, "security-fuse instruction");
    }

    const TurboStream& s_;
    int chips_;
    int instruction_;
    bool program_;
    int slot_ = 0;
    std::optional<std::string> problem_;
};

}  // namespace

std::optional<std::string> layout_misfit(const TurboStream& stream) {
    return Fit(stream).check();
}

}  // namespace torvex::stream

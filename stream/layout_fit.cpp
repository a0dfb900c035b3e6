// The layout check of a stream read from a file.
#include "stream/internal/layout_fit.h"

#include <initializer_list>

#include "stream/step_model.h"

namespace torvex::stream {

namespace {

// Tests the step lengths of a finished stream against what its summary allows: the chip count, the
// JTAG flag, the erase pulse and the end of the blank check. check() takes the header first,
// because that pass sets slot_, which the blank-check and row-group passes read. The first misfit
// is kept as text in problem_ and ends the check, so an empty result means that none was found.
// Only lengths are compared, never the stored bits.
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
        using enum HeaderStep;
        const auto at = [](HeaderStep step) { return static_cast<int>(step); };
        const int n = chips_;
        expect(at(data_instruction), {0, instruction_}, "instruction");
        // Five bits a chip when the data instruction is present, otherwise 0. Multiplied by the
        // chip count it gives the length of the steps that exist only with zanKMR work, so this
        // one header step decides whether they must be full or empty.
        slot_ = length(at(data_instruction)) == 0 ? 0 : kInstructionBits;
        if (s_.summary.jtag) {
            // 32 identification bits for each part that has them, one for every other, 32 ones.
            const int id = length(at(identification));
            // The length is 32 + n + 31 * with_id, because a part with an identification adds 32
            // bits where another adds 1. Three chips with 97 bits give (97 - 35) / 31 = 2 such
            // parts; a remainder or a count above n is a misfit, reported through -1, which no
            // length equals.
            const int with_id = (id - 32 - n) / 31;
            const bool ids = id >= 32 + n && (id - 32 - n) % 31 == 0 && with_id <= n;
            expect(at(identification), {ids ? id : -1}, "identification check");
            expect(at(signature_instruction), {0}, "empty in a JTAG chain");
            // The parts change places here: those without an identification give 8 bits, the
            // others 1, and 8 more bits follow. The same three chips with two identifications need
            // 8 + 8 + 2 = 18 bits.
            expect(at(signature), {8 + 8 * (n - with_id) + with_id}, "second identification check");
            expect(at(signature_mask), {0}, "empty in a JTAG chain");
        } else {
            expect(at(identification), {8 * n + 8}, "identification check");
            expect(at(signature_instruction), {slot_ * n}, "instruction");
            // With zanKMR work the signature is as long as the row data of the parts concerned,
            // which the summary does not tell, so only the equal length of its mask is tested.
            if (slot_ == 0) expect(at(signature), {0}, "signature");
            expect(at(signature_mask), {length(at(signature))}, "signature mask");
        }
        for (int i : {5, 6, 7}) expect(i, {0}, "empty");
        expect(at(erase), {program_ ? instruction_ : 0}, "erase instruction");
        const int q = s_.summary.blank_check_end;
        // A blank-check end equal to kHeaderSteps means that the row groups follow the header
        // directly, which is always allowed.
        if (!problem_ && q != kHeaderSteps && (!program_ || slot_ == 0))
            problem_ = "a blank check in a stream that erases nothing or has no zanKMR work";
    }

    // Step `type` of the group starting at `start` must have one of `allowed`.
    void expect_in(int start, BodyType type, std::initializer_list<int> allowed, const char* what) {
        expect(group_step(start, type), allowed, what);
    }
    // The length of row data depends on the parts in the chain, so the test is only that there is
    // some.
    void expect_data(int start, BodyType type) {
        const int i = group_step(start, type);
        if (!problem_ && length(i) == 0) problem_ = "step " + std::to_string(i) + " (row data) is empty";
    }

    void blank_check() {
        using enum BodyType;
        const int q = s_.summary.blank_check_end;
        for (int start = kHeaderSteps; start < q && !problem_; start += kGroupSteps) {
            const bool first = start == kHeaderSteps;
            for (BodyType type : {address_instruction, even_verify, odd_data_instruction, odd_verify})
                expect_in(start, type, {instruction_}, "blank-check instruction");
            // The first group must lack its even data shift and each later group must have it, so
            // the two cases cannot share one list of allowed lengths.
            expect_in(start, even_data_instruction, {first ? 0 : instruction_}, "blank-check data shift");
            for (BodyType type : {even_program, even_read_back, odd_program})
                expect_in(start, type, {0}, "empty in the blank check");
            expect_in(start, odd_read_back, {0, instruction_}, "blank-check read-back");
        }
    }

    void row_groups() {
        using enum BodyType;
        const int q = s_.summary.blank_check_end;
        const int last = s_.last_step();
        const int rest = (last - q) % kGroupSteps;
        // The final step stands 0 or 7 steps after a whole number of groups. With q = 9 and 22
        // groups of twelve steps it is step 273, or step 280 when a half group follows. The lower
        // bound also keeps the look at the first group's odd half below within the stream.
        if (last < q + 7 || (rest != 0 && rest != 7)) {
            problem_ = "the last step is not where a row group ends";
            return;
        }
        // A last group of its even half only (the UES group) when the final step stands where its odd
        // half's data shift would.
        const int complete = (last - q) / kGroupSteps;
        // The first group decides for all: if its odd data shift is empty, every complete group
        // must have an empty odd half, and a mixture is a misfit.
        const bool one_data_half = length(group_step(q, odd_data_instruction)) == 0;  // 6320X mode
        const int program = program_ ? instruction_ : 0;
        for (int k = 0; k < complete && !problem_; ++k) {
            const int start = q + kGroupSteps * k;
            expect_in(start, address_instruction, {slot_ * chips_}, "address instruction");
            if (k > 0) expect_in(start, address, {0, 1}, "address shift");
            expect_in(start, even_data_instruction, {instruction_}, "data shift");
            expect_data(start, even_data);
            expect_in(start, even_program, {program}, "program instruction");
            expect_in(start, even_verify, {instruction_}, "verify instruction");
            expect_in(start, even_read_back, {0, instruction_}, "read-back");
            // Tested ahead of the 6320X branch because this step closes the group in both modes
            // and may be present even when the odd half is empty.
            expect_in(start, odd_read_back, {0, instruction_}, "read-back");
            if (one_data_half) {
                for (BodyType type : {odd_data, odd_program, odd_verify})
                    expect_in(start, type, {0}, "empty in 6320X mode");
                continue;
            }
            expect_in(start, odd_data_instruction, {instruction_}, "data shift");
            // With zanKMR work its longest row has data in every half; without, a zanTRV part that is only
            // verified has none in its second special row.
            if (slot_ != 0) expect_data(start, odd_data);
            expect_in(start, odd_program, {program}, "program instruction");
            expect_in(start, odd_verify, {instruction_}, "verify instruction");
        }
        if (rest == 7) {
            const int start = q + kGroupSteps * complete;
            expect_in(start, address_instruction, {0}, "no address instruction in the UES group");
            expect_in(start, address, {0}, "no address in the UES group");
            // Each of these steps may be present or empty on its own; the length of the UES data
            // between them is left untested.
            for (BodyType type : {even_data_instruction, even_program, even_verify, even_read_back})
                expect_in(start, type, {0, instruction_}, "UES group instruction");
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

// The shares of one row in the header steps, the blank-check groups and the row groups.
#include "stream/internal/row_shares.h"

#include <vector>

#include "stream/internal/opcodes.h"
#include "stream/step_model.h"

namespace torvex::stream {

namespace {

// Turns one row's device, operation and fuses into its bits for every step of the stream. write()
// walks the steps once in ascending order, and the row-group part depends on that order: the
// half-row counter a_, the verify counter, the UES flag and the fuse cursor all move forward as
// steps pass, including steps of length 0. A zanKMR row's shares can land in another group than
// the one being walked, which works because the writer keeps a separate position for each step.
// Opcode and data methods read the same counters, so their conditions on a_ have to agree.
constexpr int kTrvRows = 44;
constexpr int kTrvUesAddress = 44;
constexpr int kTrvSecurityAddress = 61;

// Holds references to the writer, row, chain values and fuse cursor, so it must not outlive them.
// Its counters start at 0 and are not reset, so one object serves one write().
class RowShares {
public:
    RowShares(ShareWriter& out, const BuildRow& row, int index, const ChainValues& c, FuseCursor& fuses)
        : out_(out), row_(row), index_(index), c_(c), fuses_(fuses), t_(row_terms(row, c)) {
        kmr_ = row.family() == DeviceFamily::kmr;
        wxs_ = row.family() == DeviceFamily::wxs;
        trv_ = row.family() == DeviceFamily::trv;
        user_code_ = is_user_code_part(row.device());
        if (kmr_) build_row_map();
    }

    void write() {
        for (int i = 0; i <= c_.last_step; ++i) {
            if (i < kHeaderSteps)
                header(i);
            else if (i < c_.blank_check_end)
                blank_check(i);
            else
                row_group(i);
        }
    }

private:
    // Row group of half-rows 2q and 2q + 1 is N / 2 - 1 - q: the fuse map's last row first. Kept as the
    // inverse map, half-row -> map index.
    void build_row_map() {
        // The half-rows keep their order within a pair while the pairs are reversed. With n = 8,
        // half-rows 0 and 1 get indexes 6 and 7, and half-rows 6 and 7 get 0 and 1. In 6320X mode
        // n doubles for a non-6320X row, as its half-rows do.
        const int n = row_.device().address_bits * 2 * (t_.x + 1);
        inverse_map_.assign(static_cast<std::size_t>(n), 0);
        for (int t = 0; t < n; ++t) {
            const int v = n - 1 - t;
            inverse_map_[static_cast<std::size_t>(v % 2 == 0 ? v + 1 : v - 1)] = t;
        }
    }

    // --- header steps -----------------------------------------------------------------------------------
    void header(int i) {
        const bool kmr_active = kmr_ && t_.active;
        const DeviceEntry& device = row_.device();
        switch (i) {
            case 0:
                if (!c_.jtag) {
                    out_.field(0, row_.device_code & 0xFFu, 8);
                } else {
                    // A user-code part is expected to give its 32-bit ID value here, any other
                    // part a single 0. Step 3 turns this round, so each part is identified in one
                    // of the two steps.
                    if (user_code_)
                        out_.field(0, id_value(device), 32);
                    else
                        out_.bit(0, false);
                    // The chain-wide ones are added once, by the row with index 0, directly after
                    // its own share; a second row adding them would overrun the step.
                    if (index_ == 0) out_.repeat(0, true, 32);
                }
                return;
            case 1:
                if (!c_.jtag) out_.instruction(1, kmr_active ? op::kVerifyUes : op::kFlowthru);
                return;
            case 2:
                if (c_.jtag)
                    out_.instruction(2, user_code_ ? op::kInitialize : op::kVerifyBscanId);
                else
                    out_.instruction(2, kmr_active ? op::kDataShift : op::kFlowthru);
                return;
            case 3:
                if (c_.jtag) {
                    if (user_code_)
                        out_.bit(3, false);
                    else
                        out_.field(3, row_.device_code & 0xFFu, 8);
                    if (index_ == 0) out_.repeat(3, true, 8);
                } else if (kmr_active) {
                    signature_field(3, false);
                }
                return;
            case 4:
                if (!c_.jtag && kmr_active) signature_field(4, true);
                return;
            case 8:
                if (!c_.program_mode) return;
                // Rows that are not programmed still need an opcode, because the step holds an
                // instruction for every chip; flow-through leaves them out of the erase.
                if (t_.program)
                    out_.instruction(8, kmr_ && row_.ues ? op::kEraseAll : op::kBulkErase);
                else
                    out_.instruction(8, op::kFlowthru);
                return;
            default: return;
        }
    }

    // The expected signature (the ID value where the UES sits) or, as the mask, ones in its place.
    void signature_field(int step, bool mask) {
        const DeviceEntry& device = row_.device();
        // The ID value starts where the last ues_bits of the row begin: with 132 data bits and 64
        // UES bits that is bit 68. Bits outside it are 0 in both the value and the mask. The test
        // k < 32 avoids a shift beyond the width of the value, so ID bits from 32 on are expected
        // as 0.
        const int start = row_.row_data_bits - device.ues_bits;
        const std::uint32_t id = id_value(device);
        for (int b = 0; b < row_.row_data_bits; ++b) {
            const int k = b - start;
            const bool in_id = k >= 0 && k < device.id_bits;
            out_.bit(step, in_id && (mask || (k < 32 && ((id >> k) & 1u) != 0)));
        }
    }

    // --- blank-check groups -------------------------------------------------------------------------
    void blank_check(int i) {
        if (!c_.program_mode) return;
        const int g = (i - kHeaderSteps) / kGroupSteps;
        const BodyType type = body_type_of(i);
        // Group g covers rows_at_once rows, two half-rows each, and is checked if its first
        // half-row exists. With 4 rows at once and 20 half-rows, groups 0, 1 and 2 start at 0, 8
        // and 16 and are checked; group 3 would start at 24 and gets flow-through.
        const bool checked = kmr_ && t_.program && g * c_.rows_at_once * 2 < row_.half_rows;
        // A 6320X row has no odd half: its odd data shift and verify are flow-through.
        const bool half_checked = checked && !(row_.is_6320x() && type >= BodyType::odd_data_instruction);
        switch (body_kind(type)) {
            case StepKind::instruction:
                if (type == BodyType::address_instruction)
                    out_.instruction(i, checked ? op::kAddressShift : op::kFlowthru);
                else
                    out_.instruction(i, half_checked ? op::kDataShift : op::kFlowthru);
                return;
            case StepKind::address:
                if (checked && g == 0) {
                    const int bits = row_.device().address_bits;
                    // Only the first group gets address bits from the row: ones in the last
                    // rows_at_once places, so several rows are selected together. With 102 address
                    // bits and 4 rows at once, bits 98 to 101 are 1.
                    for (int b = 0; b < bits; ++b) out_.bit(i, b >= bits - c_.rows_at_once);
                }
                return;
            case StepKind::read_back: out_.instruction(i, checked ? op::kDataShift : op::kFlowthru); return;
            case StepKind::verify: {
                const std::uint8_t verify = type == BodyType::even_verify ? op::kVerifyEvenHigh : op::kVerifyOddHigh;
                out_.instruction(i, half_checked ? verify : op::kFlowthru);
                return;
            }
            default: return;  // the data steps store no bits; no program steps
        }
    }

    // --- row groups ---------------------------------------------------------------------------------
    bool trv_normal() const { return a_ < kTrvRows * (t_.x + 1); }
    // Without 6320X mode both terms give half-row 44. With x = 1 they give 88 and 89, the two
    // counts that pass within one group.
    bool trv_architecture() const { return a_ == kTrvRows * (t_.x + 1) || a_ == 45 * t_.x + kTrvRows; }
    // With 46 half-rows and x = 0 this means 45 and 46; with 92 and x = 1 it means 89 to 92.
    // Callers must ask for the architecture row first, since 89 satisfies both tests.
    bool trv_special() const {
        const int hr = t_.half_rows;
        const int x = t_.x;
        return a_ == hr - 2 * x - 1 || a_ == hr - x - 1 || a_ == hr - 1 || a_ == hr;
    }

    void row_group(int i) {
        // The UES row starts at the chain-wide bound, not at the row's own last half-row, so
        // shorter rows idle until then and all UES rows share one group. Once set, the flag stays
        // set, although a_ moves on.
        if (kmr_ && t_.program && row_.ues && a_ == c_.row_group_bound) ues_step_ = true;
        // Has to come before the body type is taken: after a half group the final step stands
        // where an odd data shift would be, and would be handled as one.
        if (i == c_.last_step) {
            out_.instruction(i, kmr_ && t_.program && row_.security ? op::kProgramSecurity : op::kFlowthru);
            return;
        }
        const BodyType type = body_type_of(i);
        if (type == BodyType::address_instruction) {
            open_group(i);
            return;
        }
        // From here on the walked step gives only the type; the share goes to the same type of
        // step in the group that open_group chose.
        const int slot = group_step(group_base_, type);
        switch (body_kind(type)) {
            case StepKind::address:
                // The row writes an address only when its mapped group is the first one in the
                // stream. It is a single 1 in the last place, which selects one row.
                if (kmr_ && t_.active && a_ < t_.half_rows &&
                    slot == group_step(c_.blank_check_end, BodyType::address)) {
                    const int bits = row_.device().address_bits;
                    for (int b = 0; b < bits; ++b) out_.bit(slot, b == bits - 1);
                }
                return;
            case StepKind::instruction: out_.instruction(slot, data_shift_opcode()); return;
            case StepKind::read_back:
                // The opcode belongs to the half-row just finished, so it is chosen before the
                // counter moves. The count also moves when this step is empty, giving two per
                // group in every mode and an even a_ at each group start.
                out_.instruction(slot, data_shift_opcode());
                ++a_;
                return;
            case StepKind::data:
                // An empty step must not take fuses, or the cursor would run ahead and every later
                // row would get the wrong bits. This is what skips the odd halves in 6320X mode.
                if (out_.open(slot)) fuse_data(slot);
                return;
            case StepKind::program: out_.instruction(slot, program_opcode(type)); return;
            case StepKind::verify: out_.instruction(slot, verify_opcode(type)); return;
            default: return;
        }
    }

    // The address instruction: where the row map puts this group's steps for the row, and its address-shift instruction.
    void open_group(int i) {
        // Half-rows are walked in fuse-map order but placed by the map. With eight half-rows, a_ =
        // 0 gives n = 6 and a base 36 steps after the blank check, the last of four groups. An
        // even n keeps the base on a group boundary, as each half-row counts for six steps.
        if (kmr_ && t_.active && a_ < t_.half_rows) {
            int n = inverse_map_[static_cast<std::size_t>(a_)];
            if (n % 2 != 0) --n;
            group_base_ = c_.blank_check_end + 6 * n;
            // In 6320X mode the two halves of a non-6320X row take two groups with one address.
            // The map reverses the groups, so every other walked group, beginning with the first,
            // is the later one when played and must leave the address where it is.
            const bool hold_address = t_.x == 1 && (i - c_.blank_check_end) % 24 == 0;
            out_.instruction(group_base_, hold_address ? op::kFlowthru : op::kAddressShift);
            return;
        }
        group_base_ = i;
        out_.instruction(i, op::kFlowthru);
    }

    std::uint8_t data_shift_opcode() const {
        // Tested first because a_ is past the row's own half-rows by then, and the tests below
        // would give flow-through.
        if (ues_step_) return op::kDataShift;
        if (!t_.active) return op::kFlowthru;
        if (kmr_) return a_ >= t_.half_rows ? op::kFlowthru : op::kDataShift;
        // A wxs row still shifts data at a_ equal to half_rows, where a zanKMR row has already
        // ended; fuse_data draws the same limits.
        if (wxs_) return a_ > t_.half_rows ? op::kFlowthru : op::kDataShift;
        if (trv_normal()) return op::kDataShift;
        if (trv_architecture()) return op::kArchitectureShift;
        if (trv_special()) return row_.operation_code == kVerifyCode ? op::kFlowthru : op::kDataShift;
        return op::kFlowthru;
    }

    std::uint8_t program_opcode(BodyType type) const {
        if (ues_step_) return t_.program ? (user_code_ ? op::kProgramUsercode : op::kProgramUes) : op::kFlowthru;
        if (!t_.program || a_ > t_.half_rows) return op::kFlowthru;
        if (kmr_ && a_ >= t_.half_rows) return op::kFlowthru;
        if (wxs_) return op::kProgramEven;
        // The row at half_rows is shifted in whether or not security is asked for; without it,
        // flow-through here keeps it from being programmed.
        if (trv_) return a_ == t_.half_rows && !row_.security ? op::kFlowthru : op::kProgramEven;
        // One data half serves both kinds of half-row in turn, so the counter picks the opcode
        // instead of the step type.
        if (t_.x == 1) return group_counter_ % 2 != 0 ? op::kProgramOdd : op::kProgramEven;
        if (row_.is_6320x()) return op::kProgramEven;
        return type == BodyType::even_program ? op::kProgramEven : op::kProgramOdd;
    }

    std::uint8_t verify_opcode(BodyType type) {
        // The count is taken before it moves, so the verify gets the same parity as the program
        // instruction earlier in its group. It moves ahead of all returns, once per group, so that
        // flow-through groups do not upset the alternation.
        const int counter = group_counter_;
        if (t_.x == 1 && type == BodyType::even_verify) ++group_counter_;
        if (ues_step_) return user_code_ ? op::kVerifyUsercode : op::kVerifyUes;
        if (!t_.active || a_ > t_.half_rows) return op::kFlowthru;
        if (kmr_ && a_ >= t_.half_rows) return op::kFlowthru;
        if (wxs_) return op::kVerifyEvenLow;
        if (trv_) {
            if (a_ != t_.half_rows) return op::kVerifyEvenLow;
            return t_.x == 1 && row_.security ? op::kVerifyEvenLow : op::kFlowthru;
        }
        if (t_.x == 1) return counter % 2 != 0 ? op::kVerifyOddLow : op::kVerifyEvenLow;
        if (row_.is_6320x()) return op::kVerifyEvenLow;
        return type == BodyType::even_verify ? op::kVerifyEvenLow : op::kVerifyOddLow;
    }

    // --- fuse data ----------------------------------------------------------------------------------
    void fuse_data(int slot) {
        if (kmr_) {
            if (ues_step_)
                kmr_ues_row(slot);
            else if (t_.active && a_ < t_.half_rows)
                for (int b = 0; b < row_.row_data_bits; ++b) out_.bit(slot, fuses_.take());
            return;
        }
        if (!t_.active || a_ > t_.half_rows) return;
        if (wxs_)
            wxs_row(slot);
        else
            trv_row(slot);
    }

    void kmr_ues_row(int slot) {
        const int length = row_.row_data_bits;
        if (user_code_) {
            // The 32 user-code fuses in four bytes, ones around them.
            const int a = (length - kUserCodeBits) / 8;
            for (int b = 0; b < length; ++b) {
                bool fuse = false;
                for (int q = 0; q < 4; ++q) {
                    const int first = (2 * q + 1) * a + 8 * q;
                    if (b >= first && b < first + 8) fuse = true;
                }
                out_.bit(slot, fuse ? fuses_.take() : true);
            }
            return;
        }
        const int lead = length - row_.device().ues_bits;
        for (int b = 0; b < length; ++b) out_.bit(slot, b < lead ? true : fuses_.take());
    }

    void wxs_row(int slot) {
        // Rows up to 10 hold 11 fuses, rows 11 and 12 hold 16, and later rows 22; the other bits
        // are ones or the row number, least significant first. Row 5 ends in 1, 0, 1, 0, 0, 0.
        // From row 13 on, only the last two bits carry a number, n - 12, so row 13 ends in 1, 0.
        // Fuses are taken only at fuse positions, so fixed bits do not move the cursor.
        const int n = a_ / (t_.x + 1);
        for (int b = 0; b < 24; ++b) {
            bool value;
            if (b < 5)
                value = n <= 10 ? true : fuses_.take();
            else if (b < 16)
                value = fuses_.take();
            else if (b < 18)
                value = n <= 12 ? true : fuses_.take();
            else if (b < 22)
                value = n <= 12 ? ((n >> (b - 18)) & 1) != 0 : fuses_.take();
            else
                value = n >= 12 && (((n - 12) >> (b - 22)) & 1) != 0;
            out_.bit(slot, value);
        }
    }

    void trv_row(int slot) {
        const int x = t_.x;
        if (trv_normal()) {
            for (int b = 0; b < 132; ++b) out_.bit(slot, fuses_.take());
            // 132 fuses and a six-bit address make 138 bits. In 6320X mode two counts pass per
            // row, so a_ = 10 gives address 5.
            out_.field(slot, static_cast<std::uint32_t>(a_ / (x + 1)), 6);
        } else if (trv_architecture()) {
            // The architecture row is 20 fuses with no address, since its own shift opcode selects
            // it.
            for (int b = 0; b < 20; ++b) out_.bit(slot, fuses_.take());
        } else if (!trv_special() || row_.operation_code == kVerifyCode) {
            // Returns without moving the cursor, in step with data_shift_opcode, which gives
            // flow-through for these rows in a verification.
            return;
        } else if (a_ == 45 * (x + 1)) {
            // The architecture row takes up a count without using an address, so a_ / (x + 1)
            // would be 45 here; the fixed address is needed instead. The 68 ones fill the row up
            // to 132 bits.
            for (int b = 0; b < 64; ++b) out_.bit(slot, fuses_.take());
            out_.repeat(slot, true, 68);
            out_.field(slot, kTrvUesAddress, 6);
        } else if (a_ == t_.half_rows) {
            out_.repeat(slot, true, 132);
            out_.field(slot, kTrvSecurityAddress, 6);
        } else {
            for (int b = 0; b < 132; ++b) out_.bit(slot, fuses_.take());
            out_.field(slot, static_cast<std::uint32_t>(a_ / (x + 1)), 6);
        }
    }

    ShareWriter& out_;
    const BuildRow& row_;
    int index_;
    const ChainValues& c_;
    FuseCursor& fuses_;
    RowTerms t_;
    bool kmr_ = false, wxs_ = false, trv_ = false, user_code_ = false;
    std::vector<int> inverse_map_;
    int a_ = 0;              // half-row counter
    bool ues_step_ = false;  // the row has reached its UES row
    int group_counter_ = 0;  // 6320X mode, non-6320X rows: verify steps passed
    int group_base_ = 0;     // first step of the group the row's present shares go to
};

}  // namespace

// The writer's positions last from one call to the next, so the order of the calls fixes the order
// of the rows' shares within each step. The cursor is left after the last fuse taken.
void write_row_shares(ShareWriter& out, const BuildRow& row, int index, const ChainValues& chain, FuseCursor& fuses) {
    RowShares(out, row, index, chain, fuses).write();
}

}  // namespace torvex::stream

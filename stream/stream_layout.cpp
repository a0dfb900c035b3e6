// Chain-wide values and step lengths of a stream: header steps, blank-check groups, row groups, the UES
// group and the read-back instructions.
#include "stream/internal/stream_layout.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "stream/step_model.h"

namespace torvex::stream {

namespace {

constexpr std::uint16_t kSlowEraseMs = 200;  // above it a device is blank-checked one row at a time
constexpr int kTrvRows = 44;

bool is_kmr(const BuildRow& row) {
    return row.family() == DeviceFamily::kmr;
}

// Gathers what depends on the whole chain, before any length can be added. Pulse lengths are the
// maximum over the programmed rows, so that the slowest device gets its full pulse.
ChainValues chain_values(const BuildRows& rows, bool j_flag) {
    ChainValues c;
    c.program_mode = rows.mode == StreamMode::program;
    c.jtag = rows.jtag || j_flag;
    c.kmr_work = rows.kmr_work;
    // A slot of zero makes the instruction steps that just kmr rows need vanish from a chain
    // without them.
    c.instruction_slot = c.kmr_work ? kInstructionBits : 0;
    c.chips = static_cast<int>(rows.rows.size());
    c.half_rows_bound = rows.half_rows_bound;
    for (const BuildRow& row : rows.rows) {
        // One 6320X row with work to do puts the whole chain in 6320X mode; an idle one does not.
        if (row.is_6320x() && row.operation_code != kNothingCode) c.mode_6320x = true;
        if (!c.program_mode || row.operation_code != kProgramCode) continue;
        const DeviceEntry& device = row.device();
        c.erase_pulse_ms = std::max(c.erase_pulse_ms, device.erase_pulse_ms);
        c.program_pulse_ms = std::max(c.program_pulse_ms, device.program_pulse_ms);
        if (!is_kmr(row)) continue;
        const int r = device.erase_pulse_ms <= kSlowEraseMs ? 6 : 1;
        // Half-rows divided by two per row and r rows per check, rounded up: 120 half-rows at r =
        // 6 make 10 groups, and 130 make 11.
        c.blank_check_groups = std::max(c.blank_check_groups, (row.half_rows + 2 * r - 1) / (2 * r));
    }
    // Derived back from the final group count, since the slowest row may have raised it: a bound
    // of 120 with 10 groups gives 6 rows. The zero test avoids the division.
    c.rows_at_once = c.blank_check_groups == 0 ? 0 : c.half_rows_bound / (2 * c.blank_check_groups);
    c.blank_check_end = 12 * c.blank_check_groups + kHeaderSteps;
    c.row_group_bound = c.half_rows_bound;
    if (c.mode_6320x) {
        // The row groups run to twice the half-rows of the longest other row when that reaches H.
        const BuildRow* longest = nullptr;
        for (const BuildRow& row : rows.rows)
            if (!row.is_6320x() && (longest == nullptr || row.half_rows > longest->half_rows)) longest = &row;
        if (longest != nullptr && 2 * longest->half_rows >= c.half_rows_bound)
            c.row_group_bound = 2 * longest->half_rows;
    }
    const int bound = c.row_group_bound;
    const int row_groups_start = c.blank_check_end;
    // An even bound adds a half group for the half-row numbered `bound`, ending seven steps in:
    // start 129 and bound 120 give 856. An odd bound ends with a full group and one closing step:
    // start 9 and bound 5 give 45.
    c.last_step = bound % 2 == 0 ? row_groups_start + 12 * (bound / 2) + 7 : row_groups_start + 12 * ((bound + 1) / 2);
    return c;
}

// Lengths while they are summed (wider than a step length; checked at the end).
using Lengths = std::vector<std::int64_t>;

// Counts the bits RowShares::header writes for the row, step by step; a change in one needs the
// same change in the other.
void add_header(Lengths& s, const BuildRow& row, const ChainValues& c) {
    const bool kmr = is_kmr(row);
    if (c.jtag) {
        s[0] += row.device_code == kJtagIdDeviceCode ? 32 : 1;
        s[3] += row.device_code == kJtagIdDeviceCode ? 1 : 8;
    } else {
        s[0] += 8;
        s[1] += c.instruction_slot;
        if (kmr) {
            s[3] += row.row_data_bits;
            s[4] += row.row_data_bits;
        }
    }
    s[2] += c.instruction_slot;
    if (c.program_mode) s[8] += kInstructionBits;
}

// Step `type` of the group that starts at step `start`.
std::size_t in_group(int start, BodyType type) {
    return static_cast<std::size_t>(group_step(start, type));
}

void add_blank_check(Lengths& s, const BuildRow& row, const ChainValues& c) {
    using enum BodyType;
    for (int g = 0; g < c.blank_check_groups; ++g) {
        const int start = kHeaderSteps + kGroupSteps * g;
        const bool checked =
            is_kmr(row) && row.operation_code == kProgramCode && g * c.rows_at_once * 2 < row.half_rows;
        if (checked) {
            if (g == 0)
                s[in_group(start, address)] += row.device().address_bits;
            else
                s[in_group(start, address)] = c.rows_at_once;
            // The reads to compare with ones; a 6320X row has no odd half.
            s[in_group(start, even_data)] += row.row_data_bits;
            if (!row.is_6320x()) s[in_group(start, odd_data)] += row.row_data_bits;
        }
        for (BodyType type : {address_instruction, even_verify, odd_data_instruction, odd_verify})
            s[in_group(start, type)] += c.instruction_slot;
        if (g > 0) s[in_group(start, even_data_instruction)] += c.instruction_slot;
    }
}

void add_data(Lengths& s, std::size_t step, const BuildRow& row, const RowTerms& t, int j, ChainValues& c) {
    s[step] += data_length(row, t, j);
    // data_length gives a kmr row nothing at j == half_rows, since its UES belongs there. The bits
    // are collected in ues_sum, and the step is noted when this row reaches the chain's bound.
    if (is_kmr(row) && t.active && j == t.half_rows) {
        if (c.program_mode && row.operation_code == kProgramCode) c.ues_sum += row.row_data_bits;
        if (j == c.row_group_bound) c.ues_step = static_cast<int>(step);
    }
}

void add_row_groups(Lengths& s, const BuildRow& row, ChainValues& c) {
    using enum BodyType;
    const RowTerms t = row_terms(row, c);
    const int bound = c.row_group_bound;
    const int slot = c.instruction_slot;
    for (int j = 0; j <= bound; j += 2) {
        const int start = c.blank_check_end + 6 * j;
        if (j != bound) s[in_group(start, address_instruction)] += slot;
        if (is_kmr(row) && t.active && j < t.half_rows) {
            if (j == 0)
                s[in_group(start, address)] += row.device().address_bits;
            else
                s[in_group(start, address)] = 1;
        }
        s[in_group(start, even_data_instruction)] += kInstructionBits;
        add_data(s, in_group(start, even_data), row, t, j, c);
        if (c.program_mode) s[in_group(start, even_program)] += kInstructionBits;
        s[in_group(start, even_verify)] += kInstructionBits;
        if (j == bound) {
            // The final step, where the odd half's data shift would be: the security-fuse instruction.
            s[in_group(start, odd_data_instruction)] += slot;
            return;
        }
        s[in_group(start, odd_data_instruction)] += kInstructionBits;
        add_data(s, in_group(start, odd_data), row, t, j + 1, c);
        if (c.program_mode) s[in_group(start, odd_program)] += kInstructionBits;
        s[in_group(start, odd_verify)] += kInstructionBits;
        if (j + 1 == bound) {
            s[in_group(start + kGroupSteps, address_instruction)] += slot;  // the final step
            return;
        }
    }
}

// The UES group is the last group, its even data step the UES step u: its data-shift instruction before a
// separate read-back of the group before it, no address shift; in verify-only mode none of it.
void shape_ues_group(Lengths& s, const ChainValues& c) {
    using enum BodyType;
    const int u = c.ues_step;
    if (!c.kmr_work || u == kNoStep) return;
    const int start = group_start(u);
    s[in_group(start - kGroupSteps, odd_read_back)] = kInstructionBits * c.chips;
    if (c.program_mode) {
        s[in_group(start, address_instruction)] = 0;
        s[in_group(start, address)] = 0;
        s[in_group(start, even_data)] += c.ues_sum;
    } else {
        for (BodyType type : {address_instruction, address, even_data_instruction, even_data, even_program, even_verify,
                              even_read_back})
            s[in_group(start, type)] = 0;
    }
}

// The blank check: a group's reads ride on the next group's first data shift while that group checks the
// same rows; before a group that checks fewer rows (the rows left out are no longer in the chain) and
// after the last group they are read back on their own.
void place_blank_check_read_backs(Lengths& s, const ChainValues& c) {
    using enum BodyType;
    for (int g = 0; g < c.blank_check_groups; ++g) {
        const int start = kHeaderSteps + kGroupSteps * g;
        const bool last = g + 1 == c.blank_check_groups;
        if (last || s[in_group(start, even_data)] != s[in_group(start + kGroupSteps, even_data)])
            s[in_group(start, odd_read_back)] = kInstructionBits * c.chips;
    }
}

// The row groups: a data-shift instruction before a separate read-back wherever the data that follows a
// verify has a length other than the data to be read back; in 6320X mode no odd halves.
void place_read_backs(Lengths& s, const ChainValues& c) {
    using enum BodyType;
    place_blank_check_read_backs(s, c);
    const int last = c.last_step;
    const int q = c.blank_check_end;
    const int u = c.ues_step == kNoStep ? std::numeric_limits<int>::max() : c.ues_step;
    std::int64_t next = in_group(q, even_data) < s.size() ? s[in_group(q, even_data)] : 0;
    for (int i = q; i <= last; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const BodyType type = body_type_of(i);
        if (c.mode_6320x && type >= even_read_back && q < i && i < u) s[k] = 0;
        const std::int64_t previous = next;
        // The data that follows: the odd half's, or the next group's even half.
        const int following = type == even_read_back ? group_step(group_start(i), odd_data)
                                                     : group_step(group_start(i) + kGroupSteps, even_data);
        if (!is_read_back_type(type)) continue;
        next = following <= last ? s[static_cast<std::size_t>(following)] : 0;
        if (next != previous) s[k] = kInstructionBits * c.chips;
    }
}

}  // namespace

// In 6320X mode other rows count twice their half-rows, as each group then carries one half: 120
// becomes 240 with x at 1. 6320X rows keep their count.
RowTerms row_terms(const BuildRow& row, const ChainValues& chain) {
    RowTerms t;
    t.x = chain.mode_6320x && !row.is_6320x() ? 1 : 0;
    t.half_rows = row.half_rows * (t.x + 1);
    t.active = row.operation_code != kNothingCode;
    t.program = row.operation_code == kProgramCode;
    return t;
}

// Must return just as many bits as RowShares::fuse_data writes for the same half-row, UES of kmr
// rows aside. A j of half_rows passes the first test because wxs and trv rows have data there.
int data_length(const BuildRow& row, const RowTerms& t, int j) {
    if (!t.active || j > t.half_rows) return 0;
    const int hr = t.half_rows;
    const int x = t.x;
    switch (row.family()) {
        case DeviceFamily::kmr: return j < hr ? row.row_data_bits : 0;
        case DeviceFamily::wxs: return 24;
        case DeviceFamily::trv:
            // 132 fuses and a six-bit address make 138. The order of these tests settles half-rows
            // that fit two of them.
            if (j < kTrvRows * (x + 1)) return 138;
            if (j == kTrvRows * (x + 1) || j == 45 * x + kTrvRows) return 20;
            if (j == hr - 2 * x - 1 || j == hr - x - 1 || j == hr - 1 || j == hr)
                return row.operation_code == kVerifyCode ? 0 : 138;
            return 0;
    }
    return 0;
}

// The chain values come first because every length depends on them, then the rows, then the UES
// group. The read-backs come last, as they compare the data lengths the earlier stages have
// settled.
StreamLayout lay_out_stream(const BuildRows& rows, bool j_flag) {
    StreamLayout layout;
    ChainValues& c = layout.chain;
    c = chain_values(rows, j_flag);
    Lengths s(static_cast<std::size_t>(c.last_step) + 2, 0);
    // These are the chain's own bits beyond the rows' shares; the JTAG values match the ones that
    // row 0 appends.
    s[0] = c.jtag ? 32 : 8;
    if (c.jtag) s[3] = 8;
    for (auto row = rows.rows.rbegin(); row != rows.rows.rend(); ++row) {
        add_header(s, *row, c);
        add_blank_check(s, *row, c);
        add_row_groups(s, *row, c);
    }
    shape_ues_group(s, c);
    place_read_backs(s, c);
    layout.steps.assign(s.size(), 0);
    for (std::size_t k = 0; k < s.size(); ++k) {
        // Lengths are stored in 16 bits, both here and in the stream file, so a larger sum is
        // thrown out before it could be cut short.
        if (s[k] > std::numeric_limits<std::uint16_t>::max())
            throw std::length_error("step length");  // no step this long
        layout.steps[k] = static_cast<std::uint16_t>(s[k]);
    }
    layout.steps.back() = 0;
    return layout;
}

}  // namespace torvex::stream

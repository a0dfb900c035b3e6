// Row selection and the row shifts in and out of the data register, per family.
#include "engine/device/array_access.h"

#include "catalog/device_facts.h"

namespace torvex {

namespace {

// The zanWXS address field: two ones, the address bits, two zeros.
constexpr int kWxsAddressMarks = 2;

// MODE (TMS) on the clock of a bit: high on the last bit of a JTAG shift, which leaves Shift-DR.
enum class Tms { low, high };
Tms tms_high_when(bool last_of_jtag_shift) {
    return last_of_jtag_shift ? Tms::high : Tms::low;
}

void shift_bit(Signals& s, bool one, Tms tms = Tms::low) {
    if (tms == Tms::high)
        one ? clock_1_mode(s) : clock_0_mode(s);
    else
        one ? clock_1(s) : clock_0(s);
}

// One clock per row, with a one only where the counter meets the address: with 4 rows, address 3
// shifts 0, 0, 1, 0. Address 0 meets no count, so the pattern is all zeros and no row is selected.
void kmr_address(ChainDriver& d, const DeviceEntry& device, std::int32_t address) {
    load_instruction(d, Instruction::address_register_shift);
    move_to_next_state(d);
    Signals s = d.signals();
    const int rows = device.rows;
    for (int i = 1; i <= rows; ++i) shift_bit(s, i == address, tms_high_when(d.jtag() && i == rows));
    move_to_next_state(d);
}

void trv_address(ChainDriver& d, const DeviceEntry& device, std::int32_t address) {
    Signals s = d.signals();
    // Least significant bit first: address 6 in four bits goes out as 0, 1, 1, 0. The sign test
    // comes first, so a negative address shifts zeros rather than the ones of its two's complement
    // form.
    for (int b = 0; b < device.address_bits; ++b) shift_bit(s, address >= 0 && ((address >> b) & 1) != 0);
    move_to_next_state(d);
}

void wxs_address(ChainDriver& d, const DeviceEntry& device, std::int32_t address) {
    Signals s = d.signals();
    // Address `rows` itself still takes the long form below; the short form starts at `rows` + 1.
    if (address > device.rows) {
        // Architecture rows: only the two-bit row number above the array's rows.
        const std::int32_t k = address - device.rows;
        // Low bit first: with 10 rows, address 12 gives k = 2, shifted as 0 and then 1. Two bits
        // tell k apart only up to 3.
        shift_bit(s, (k & 1) != 0);
        shift_bit(s, (k & 2) != 0);
    } else {
        for (int i = 0; i < kWxsAddressMarks; ++i) clock_1(s);
        for (int b = 0; b < device.address_bits; ++b) shift_bit(s, address >= 0 && ((address >> b) & 1) != 0);
        for (int i = 0; i < kWxsAddressMarks; ++i) clock_0(s);
    }
    move_to_next_state(d);
}

}  // namespace

std::uint32_t map_fuse_index(const DeviceEntry& device, std::uint32_t n) {
    if (!is_trv_code(device.device_code)) return n;
    const std::uint32_t array = static_cast<std::uint32_t>(device.rows) * device.row_bits;
    // Turns the device's row-by-row order into the file's column-by-column order. With 4 rows of 3
    // bits, n = 5 is bit 2 of row 1, and its buffer bit is 2 * 4 + 1 = 9.
    if (n < array) return (n % device.row_bits) * device.rows + n / device.row_bits;
    // Flipping the lowest bit swaps neighbours: after an array of 12 fuses, n = 12 reads bit 13
    // and n = 13 reads bit 12. The pairs stay inside this range only while the array size and p3
    // are even.
    if (n < array + device.p3) return n ^ 1u;
    return n;
}

void enter_execute(ChainDriver& d, Instruction instruction) {
    load_instruction(d, instruction);
    // The recorded TAP state has to be set before the move, which is to start from Exit1-IR.
    if (d.jtag()) d.context.tap_state = tap::kExit1Ir;
    move_to_next_state(d);
}

bool user_code_fillers(const ChainDriver& d) {
    return d.context.user_code_mode == 0 && is_user_code_part(current_device(d.context));
}

int user_code_fillers_before(const DeviceEntry& device, int bit) {
    // For 40 cells the spare is 8: one filler before bit 0 and two before each of bits 8, 16 and
    // 24 make 7. The eighth follows the last bit, and the caller has to clock it.
    const int spare = device.ues_bits - kUserCodeBits;  // 8 filler cells in the 40-cell register
    if (bit == 0) return spare / 8;
    if (bit % 8 == 0) return spare / 4;
    return 0;
}

void address_generate(ChainDriver& d, std::int32_t address) {
    const DeviceEntry& device = current_device(d.context);
    switch (family_of_code(device.device_code)) {
        case DeviceFamily::kmr: kmr_address(d, device, address); break;
        case DeviceFamily::trv: trv_address(d, device, address); break;
        case DeviceFamily::wxs: wxs_address(d, device, address); break;
    }
}

void select_row_for_verify(ChainDriver& d, std::int32_t address) {
    load_instruction(d, Instruction::data_register_shift);
    move_to_next_state(d);
    address_generate(d, address);
    enter_execute(d, Instruction::verify_even_low);
}

void select_architecture_for_verify(ChainDriver& d) {
    load_instruction(d, Instruction::architecture_shift);
    move_to_next_state(d);
    // The second move closes the shift that the first one opened, with no data clocked between
    // them.
    move_to_next_state(d);
    enter_execute(d, Instruction::verify_even_low);
}

namespace {

Instruction register_shift(RowRegister target) {
    return target == RowRegister::architecture ? Instruction::architecture_shift : Instruction::data_register_shift;
}

}  // namespace

// The cursor belongs to the caller and moves on by `row.bits`, so successive calls walk through
// the file order without gaps. Leading cells and fillers do not advance it and do not affect the
// out flag.
bool write_data_to_sdi(ChainDriver& d, const FuseBuffer& fuses, std::uint32_t& cursor, RowCells row) {
    const DeviceEntry& device = current_device(d.context);
    load_instruction(d, register_shift(row.target));
    move_to_next_state(d);
    Signals s = d.signals();
    bool out = false;
    for (int i = 0; i < row.cells_before; ++i) clock_1(s);
    const bool fillers = user_code_fillers(d);
    const int bits = row.bits;
    for (int i = 0; i < bits; ++i) {
        if (fillers)
            for (int f = user_code_fillers_before(device, i); f > 0; --f) clock_pulse(s);
        const bool one = fuses.get(map_fuse_index(device, cursor++));
        if (!one) out = true;
        // With the filler layout the last fuse is not the last cell, so TMS stays low here;
        // raising it would leave Shift-DR before the final filler is clocked.
        shift_bit(s, one, tms_high_when(d.jtag() && !fillers && i + 1 == bits));
    }
    // The user code's last cell is a filler: in a JTAG chain it carries the TMS-high clock. An ISP chain
    // gets 39 clocks, one short of the register; the part is only ever found by a JTAG scan.
    if (fillers && d.jtag()) clock_1_mode(s);
    if (is_kmr_code(device.device_code)) move_to_next_state(d);
    return out;
}

void open_register_read(ChainDriver& d, RowRegister target) {
    Signals s = d.signals();
    pulse_verify(s, current_device(d.context));
    move_to_next_state(d);
    load_instruction(d, register_shift(target));
    move_to_next_state(d);
}

// Only ever adds to `mismatches`, so one counter can gather many rows; the caller sets it to zero.
// The cursor advances on equal and differing bits alike, which keeps later rows aligned.
void read_and_comp(ChainDriver& d, const FuseBuffer& fuses, std::uint32_t& cursor, std::uint32_t& mismatches,
                   RowCells row) {
    const DeviceEntry& device = current_device(d.context);
    open_register_read(d, row.target);
    Signals s = d.signals();
    for (int i = 0; i < row.cells_before; ++i) clock_pulse(s);
    shift_out_bits(d, row.bits, fillers_when(user_code_fillers(d)), [&](int, bool level) {
        const std::uint32_t fuse = map_fuse_index(device, cursor++);
        if (level == fuses.get(fuse)) return;
        ++mismatches;
        // Keeps the first mismatch only: a negative value means none so far, and nothing here
        // resets it. The number stored is the mapped buffer bit, not the cursor's count.
        if (d.context.first_mismatch_fuse < 0) d.context.first_mismatch_fuse = fuse;
    });
    move_to_next_state(d);
}

}  // namespace torvex

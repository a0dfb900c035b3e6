// The two workhorses every array access goes through: selecting a row (address_generate) and moving one
// row of fuses between a fuse buffer and the device (write_data_to_sdi / read_and_comp), with the fuse
// order of each family and the filler cells of the 32-bit user code.
#pragma once

#include <cstdint>

#include "catalog/device_facts.h"
#include "engine/chain_driver.h"
#include "engine/instruction_layer.h"
#include "jedec/fuse_buffer.h"

namespace torvex {

// Cells a zanWXS array row holds before its fuses: shifted as ones when programming, skipped when reading.
inline constexpr int kWxsLeadingCells = 5;

// Loads `instruction` into the current device and moves to execute, where it waits for its pulse (in a
// JTAG chain from Exit1-IR to Run-Test/Idle).
void enter_execute(ChainDriver& d, Instruction instruction);

// Buffer bit of the cursor's fuse n. The zanTRV file lists its array column by column while the device
// shifts it row by row, and stores its architecture bits pairwise swapped; every other part uses n.
std::uint32_t map_fuse_index(const DeviceEntry& device, std::uint32_t n);

// The user code of the part with an IEEE 1149.1 identification register sits in a 40-cell register:
// filler cells before bit 0 and two before every further byte. True while that layout applies.
bool user_code_fillers(const ChainDriver& d);
// Filler clocks before user-code bit `bit`.
int user_code_fillers_before(const DeviceEntry& device, int bit);

// Selects a row of the current device. zanKMR: a one-hot pattern through the address register (rows are
// numbered 1..rows; any other address selects none). zanTRV and zanWXS: the address bits appended to the
// data shift already open, which they close.
void address_generate(ChainDriver& d, std::int32_t address);

// zanTRV and zanWXS: "data register shift", the row address appended to the open shift, then the verify
// into execute, so that the next register read gives that row.
void select_row_for_verify(ChainDriver& d, std::int32_t address);
// zanTRV: "architecture shift" (an empty shift) makes the next verify act on the architecture register;
// that verify into execute.
void select_architecture_for_verify(ChainDriver& d);

// The register of the current device a row moves through: the data register ("data register shift"),
// or the zanTRV architecture register ("architecture shift").
enum class RowRegister { data, architecture };

// One register's worth of fuses moved between a fuse buffer, from its cursor on, and the device.
struct RowCells {
    int bits = 0;  // fuses moved
    RowRegister target = RowRegister::data;
    int cells_before = 0;  // cells ahead of the fuses: shifted as ones when writing, clocked past when reading
};

// Shifts `row.bits` fuses from the cursor into the row's register after `row.cells_before` ones. Returns
// the out flag: true when any fuse shifted was 0, a fuse to program. zanKMR parts close the data shift;
// the other families leave it open for the address bits.
bool write_data_to_sdi(ChainDriver& d, const FuseBuffer& fuses, std::uint32_t& cursor, RowCells row);

// After the caller has loaded a verify instruction and moved to execute: the verify pulse, then
// `row.bits` bits out of the row's register after clocking past `row.cells_before`, each compared with
// the fuse at the cursor; one is added to `mismatches` per differing bit.
void read_and_comp(ChainDriver& d, const FuseBuffer& fuses, std::uint32_t& cursor, std::uint32_t& mismatches,
                   RowCells row);

// The verify pulse, the move out of execute, and `target` selected for reading ("data register shift" or
// "architecture shift") with the move into the data shift. Every read of a register starts so.
void open_register_read(ChainDriver& d, RowRegister target);

// Whether a register read clocks past the filler cells of the 40-cell user-code register.
enum class Fillers { none, user_code };
inline Fillers fillers_when(bool user_code_layout) {
    return user_code_layout ? Fillers::user_code : Fillers::none;
}

// Reads `bits` bits from SDO, each sampled before its clock (TMS high on the last one in a JTAG chain), the
// user-code fillers clocked past when `fillers` says so; one flush for them all. `on_bit(index, level)`
// then receives each bit in order.
template <class OnBit>
void shift_out_bits(ChainDriver& d, int bits, Fillers fillers, OnBit&& on_bit) {
    Signals s = d.signals();
    const DeviceEntry& device = current_device(d.context);
    std::size_t first = 0;
    for (int i = 0; i < bits; ++i) {
        if (fillers == Fillers::user_code)
            for (int f = user_code_fillers_before(device, i); f > 0; --f) clock_pulse(s);
        const std::size_t at = s.sample();
        if (i == 0) first = at;
        if (d.jtag() && i + 1 == bits)
            clock_mode_pulse(s);
        else
            clock_pulse(s);
    }
    const auto answers = s.flush();
    for (int i = 0; i < bits; ++i) on_bit(i, Signals::level(answers, first + static_cast<std::size_t>(i)));
}

}  // namespace torvex

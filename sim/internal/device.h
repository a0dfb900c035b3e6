// One device model of the chain: its registers as flat rings of cells, its ISP state machine and its
// IEEE 1149.1 TAP state, its fuse image, and the action an instruction has started.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "sim/board_description.h"

namespace torvex::sim {

// A shift register of cells. Cell 0 is the SDO end; a shift moves every cell one towards cell 0 and takes
// the new bit in at the far end, so after a full-length shift the t-th bit shifted in sits in cell t.
// Kept as a ring so that a shift costs the same whatever the length.
class Ring {
public:
    void resize(std::uint32_t length, std::uint8_t value) {
        cells_.assign(length, value);
        head_ = 0;
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(cells_.size()); }
    std::uint8_t out() const { return cells_[head_]; }
    void shift(std::uint8_t in) {
        cells_[head_] = in;
        if (++head_ == cells_.size()) head_ = 0;
    }
    std::uint8_t get(std::uint32_t cell) const { return cells_[index(cell)]; }
    void set(std::uint32_t cell, std::uint8_t value) { cells_[index(cell)] = value; }
    void fill(std::uint8_t value) { cells_.assign(cells_.size(), value); }
    // Every cell in cell order (cell 0 first) into `out`, which holds size() bytes.
    void copy_to(std::uint8_t* out) const {
        const std::size_t tail = cells_.size() - head_;
        std::copy_n(cells_.begin() + head_, tail, out);
        std::copy_n(cells_.begin(), head_, out + tail);
    }
    // Every cell from `in` in cell order (cell 0 first); `in` holds size() bytes.
    void copy_from(const std::uint8_t* in) {
        std::copy_n(in, cells_.size(), cells_.begin());
        head_ = 0;
    }

private:
    std::uint32_t index(std::uint32_t cell) const {
        std::uint32_t k = head_ + cell;
        return k >= cells_.size() ? k - static_cast<std::uint32_t>(cells_.size()) : k;
    }
    std::vector<std::uint8_t> cells_;
    std::uint32_t head_ = 0;
};

// Opcodes, written most significant bit first as in their names; devices receive them least significant
// bit first, so cell i of the instruction register holds bit i.
namespace opcode {
inline constexpr std::uint8_t kNoop = 0b00000;
inline constexpr std::uint8_t kAddressShift = 0b00001;
inline constexpr std::uint8_t kDataShift = 0b00010;
inline constexpr std::uint8_t kGlobalBulkErase = 0b00011;
inline constexpr std::uint8_t kProgramEven = 0b00111;
inline constexpr std::uint8_t kProgramOdd = 0b01000;
inline constexpr std::uint8_t kProgramSecurity = 0b01001;
inline constexpr std::uint8_t kVerifyEvenLow = 0b01010;
inline constexpr std::uint8_t kVerifyOddLow = 0b01011;
inline constexpr std::uint8_t kFlowThru = 0b01110;
inline constexpr std::uint8_t kProgramUes = 0b01111;
inline constexpr std::uint8_t kEraseAll = 0b10000;
inline constexpr std::uint8_t kVerifyUes = 0b10001;
inline constexpr std::uint8_t kVerifyEvenHigh = 0b10010;
inline constexpr std::uint8_t kVerifyOddHigh = 0b10011;
inline constexpr std::uint8_t kArchitectureShift = 0b10100;
inline constexpr std::uint8_t kVerifyBscanId = 0b10101;
inline constexpr std::uint8_t kVerifyUserCode = 0b10111;
inline constexpr std::uint8_t kVerifyJtagId = 0b11001;
inline constexpr std::uint8_t kProgramUserCode = 0b11010;
inline constexpr std::uint8_t kInitialize = 0b11111;  // also the IEEE 1149.1 bypass code
}  // namespace opcode

enum class IspState : std::uint8_t { idle, shift, execute };

enum class TapState : std::uint8_t {
    test_logic_reset,
    run_test_idle,
    select_dr,
    capture_dr,
    shift_dr,
    exit1_dr,
    pause_dr,
    exit2_dr,
    update_dr,
    select_ir,
    capture_ir,
    shift_ir,
    exit1_ir,
    pause_ir,
    exit2_ir,
    update_ir,
};

// What an instruction makes the device do once it executes.
enum class ActionKind : std::uint8_t {
    none,  // selects a register, or does nothing
    program_even,
    program_odd,
    program_security,
    program_ues,
    bulk_erase,
    erase_all,
    verify_even_low,
    verify_even_high,
    verify_odd_low,
    verify_odd_high,
    verify_ues,
};

// Where SDO comes from in the present state.
enum class OutputSource : std::uint8_t { ring, through, high };

struct Device {
    // From the table and the board file; fixed for the run.
    int position = 0;
    int table_row = 0;
    const DeviceEntry* entry = nullptr;
    DeviceFamily family = DeviceFamily::kmr;
    bool single_half = false;     // rows shifted in one piece, no odd half
    bool user_code_part = false;  // the part with an IEEE 1149.1 identification register and a user code
    bool non_isp = false;
    bool no_answer = false;
    std::uint32_t id_value = 0;

    // Registers.
    Ring id;            // 8-bit ISP code (also what "verify bscan id" captures)
    Ring instruction;   // 5 cells
    Ring address;       // zanKMR one-hot row select
    Ring data;          // the family's data register
    Ring architecture;  // zanTRV
    Ring bypass;        // 1 cell (IEEE 1149.1)
    Ring idcode;        // 32 cells (IEEE 1149.1, the part that has one)

    // State.
    IspState isp_state = IspState::idle;
    TapState tap_state = TapState::test_logic_reset;
    std::uint8_t opcode = opcode::kNoop;
    ActionKind action = ActionKind::none;
    OutputSource source = OutputSource::high;
    Ring* selected = nullptr;  // register shifted by MODE-low clocks in execute (or in Shift-DR)
    Ring* out_ring = nullptr;  // the register whose cell 0 SDO shows (OutputSource::ring)
    bool architecture_selected_last = false;
    bool triggered = false;  // the action has started
    std::uint64_t trigger_us = 0;

    // The array.
    std::vector<std::uint8_t> fuses;
    bool security = false;
    std::vector<std::uint32_t> weak_fuses;  // sorted
    std::vector<std::uint32_t> dead_fuses;  // sorted
    std::vector<std::string> events;        // from earlier runs
    bool reported_ignored = false;          // "programming ignored" is recorded once per run
    // zanKMR: every program even/odd that committed, as 2 x (address - 1) + (1 for the odd half), in order.
    std::vector<std::uint32_t> programmed_halves;
};

}  // namespace torvex::sim

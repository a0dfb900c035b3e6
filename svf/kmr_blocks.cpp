// zanKMR program, verify and erase as SVF. A row's even half is fuses 2(a-1)rb .. , its odd half the next
// rb fuses (zanKMR6320X: one rb-cell half per row); the UES follows the array in the fuse buffer.
#include "svf/internal/kmr_blocks.h"

#include <string>

namespace torvex::svf {

namespace {

constexpr std::uint16_t kInitializeFirstCode = 34;  // zanKMR6320: "initialize" before the global erase

// The user code of the part with an IEEE 1149.1 identification register: bit b sits in cell
// 1 + b + 2 * (b / 8) of its 40-cell register; the other cells are fillers.
constexpr int kUserCodeBits = 32;
constexpr int kUserCodeCells = 40;
int user_code_cell(int bit) {
    return 1 + bit + 2 * (bit / 8);
}

Bits fuses_from(const FuseBuffer& fuses, std::uint32_t& cursor, int count) {
    Bits bits;
    bits.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bits.push_back(fuses.get(cursor++));
    return bits;
}

bool has_zero(const Bits& bits) {
    for (auto b : bits)
        if (b == 0) return true;
    return false;
}

void address(SvfWriter& w, const DeviceEntry& d, int a) {
    w.instruction(Instruction::address_register_shift);
    Bits one_hot(d.rows, 0);
    if (a >= 1 && a <= d.rows) one_hot[static_cast<std::size_t>(a - 1)] = 1;
    w.data(one_hot);
}

void program_pulse(SvfWriter& w, const DeviceEntry& d, Instruction instruction) {
    w.instruction(instruction);
    w.pulse(d.program_pulse_ms);
}

// A verify instruction executed (its pulse in Run-Test/Idle), then the data register read back.
void read_back(SvfWriter& w, const DeviceEntry& d, Instruction verify, const Bits& expected, const Bits& mask) {
    w.instruction(verify);
    w.pulse(d.verify_pulse_ms);
    w.instruction(Instruction::data_register_shift);
    w.data(Bits(expected.size(), 0), expected, mask);
}

std::string row_text(const KmrTarget& t) {
    return "row " + std::to_string(t.row) + " " + std::string(t.device.model_name);
}

void program_ues(SvfWriter& w, const KmrTarget& t, const FuseBuffer& fuses, std::uint32_t cursor) {
    const DeviceEntry& d = t.device;
    Bits tdi;
    if (is_user_code_part(d)) {
        // Fillers shift 0, the last cell 1 (the engine's TMS-high clock carries a one there).
        tdi.assign(kUserCodeCells, 0);
        tdi.back() = 1;
        for (int b = 0; b < kUserCodeBits; ++b)
            tdi[static_cast<std::size_t>(user_code_cell(b))] = fuses.get(cursor + b);
        w.comment(row_text(t) + ": user code");
    } else {
        tdi.assign(static_cast<std::size_t>(d.row_bits - d.ues_bits), 1);
        const Bits ues = fuses_from(fuses, cursor, d.ues_bits);
        tdi.insert(tdi.end(), ues.begin(), ues.end());
        w.comment(row_text(t) + ": UES");
    }
    Bits stored = tdi;
    if (is_user_code_part(d)) {
        stored.clear();
        for (int b = 0; b < kUserCodeBits; ++b) stored.push_back(tdi[static_cast<std::size_t>(user_code_cell(b))]);
    } else {
        stored.erase(stored.begin(), stored.begin() + (d.row_bits - d.ues_bits));
    }
    w.instruction(Instruction::data_register_shift);
    w.data(tdi);
    if (has_zero(stored))
        program_pulse(w, d,
                      is_user_code_part(d) ? Instruction::program_usercode : Instruction::program_electronic_signature);
}

void verify_ues(SvfWriter& w, const KmrTarget& t, const FuseBuffer& fuses, std::uint32_t cursor) {
    const DeviceEntry& d = t.device;
    Bits expected, mask;
    if (is_user_code_part(d)) {
        // Read: the fillers before each byte are clocked past, the last filler is not read (39 bits).
        expected.assign(kUserCodeCells - 1, 1);
        mask.assign(kUserCodeCells - 1, 0);
        for (int b = 0; b < kUserCodeBits; ++b) {
            const auto cell = static_cast<std::size_t>(user_code_cell(b));
            expected[cell] = fuses.get(cursor + b);
            mask[cell] = 1;
        }
        w.comment(row_text(t) + ": verify user code");
        read_back(w, d, Instruction::verify_usercode, expected, mask);
        return;
    }
    const auto skip = static_cast<std::size_t>(d.row_bits - d.ues_bits);
    expected.assign(skip, 1);
    mask.assign(skip, 0);
    const Bits ues = fuses_from(fuses, cursor, d.ues_bits);
    expected.insert(expected.end(), ues.begin(), ues.end());
    mask.insert(mask.end(), ues.size(), 1);
    w.comment(row_text(t) + ": verify UES");
    read_back(w, d, Instruction::verify_electronic_signature, expected, mask);
}

}  // namespace

void write_erase(SvfWriter& w, const KmrTarget& t, bool erase_all) {
    const DeviceEntry& d = t.device;
    w.comment(row_text(t) + ": " + (erase_all ? "erase all (array, UES)" : "global bulk erase"));
    if (!erase_all && d.device_code == kInitializeFirstCode) {
        w.instruction(Instruction::initialize);
        w.pulse(0);
    }
    w.instruction(erase_all ? Instruction::erase_all : Instruction::global_bulk_erase);
    w.pulse(d.erase_pulse_ms);
}

void write_program(SvfWriter& w, const KmrTarget& t, const FuseBuffer& fuses, bool ues_present) {
    const DeviceEntry& d = t.device;
    const bool single_half = is_6320x(d);
    std::uint32_t cursor = 0;
    for (int r = 0; r < d.rows; ++r) {
        w.comment(row_text(t) + ": program array row " + std::to_string(r + 1));
        address(w, d, r + 1);
        // The even halves of rows 0, P1 and P1 + P2 are always programmed; other halves only when they hold
        // a fuse to program.
        const bool forced = r == 0 || r == d.p1 || r == d.p1 + d.p2;
        Bits half = fuses_from(fuses, cursor, d.row_bits);
        w.instruction(Instruction::data_register_shift);
        w.data(half);
        if (forced || has_zero(half)) program_pulse(w, d, Instruction::program_even);
        if (single_half) continue;
        half = fuses_from(fuses, cursor, d.row_bits);
        w.instruction(Instruction::data_register_shift);
        w.data(half);
        if (has_zero(half)) program_pulse(w, d, Instruction::program_odd);
    }
    if (ues_present) program_ues(w, t, fuses, cursor);
}

void write_verify(SvfWriter& w, const KmrTarget& t, const FuseBuffer& fuses, bool check_ues) {
    const DeviceEntry& d = t.device;
    const bool single_half = is_6320x(d);
    struct Level {
        const char* name;
        Instruction even, odd;
    };
    const Level levels[] = {{"low", Instruction::verify_even_low, Instruction::verify_odd_low},
                            {"high", Instruction::verify_even_high, Instruction::verify_odd_high}};
    std::uint32_t cursor = 0;
    for (const Level& level : levels) {
        cursor = 0;
        for (int r = 1; r <= d.rows; ++r) {
            w.comment(row_text(t) + ": verify array row " + std::to_string(r) + ", " + level.name + " read level");
            address(w, d, r);
            const Bits ones(d.row_bits, 1);
            read_back(w, d, level.even, fuses_from(fuses, cursor, d.row_bits), ones);
            if (!single_half) read_back(w, d, level.odd, fuses_from(fuses, cursor, d.row_bits), ones);
        }
    }
    if (check_ues) verify_ues(w, t, fuses, cursor);
}

void write_security_fuse(SvfWriter& w, const KmrTarget& t) {
    w.comment(row_text(t) + ": program the security fuse (the file asks for it; every compare above passed)");
    program_pulse(w, t.device, Instruction::program_security_fuse);
}

}  // namespace torvex::svf

// Register layouts of the three families and the fuses each verify reads and each program writes.
//
// zanKMR: the data register holds one column half (cell c = column c) of every row whose address cell is 1;
//   the even half of address a is fuses 2(a-1)*rb + c, the odd half (2a-1)*rb + c (the single-half part:
//   (a-1)*rb + c). The UES sits in cells rb - ues + j; the user-code part puts user-code bit b in cell
//   1 + b + 2*(b/8) of its 40-cell register and loads the fillers as 1.
// zanTRV: 138 cells: 0-131 data, 132-137 the address least significant first. Row r < 44, cell t is fuse
//   44t + r; address 44 is the UES row (cells 0-63), 61 the security row; the architecture register's cell t
//   is fuse 5808 + (t XOR 1).
// zanWXS: 24 cells; cells 22-23 name an architecture row k (cells 0-21 are fuses 153 + 22(k-1) + c), else
//   cells 18-21 give row n: n <= 10 cells 5-15 are fuses 11n + c - 5, n = 11 or 12 cells 0-15 are fuses
//   121 + 16(n - 11) + c.
#include "sim/internal/device_array.h"

#include <algorithm>

#include "catalog/device_facts.h"

namespace torvex::sim {

namespace {

constexpr std::uint32_t kTrvUesAddress = 44;
constexpr std::uint32_t kTrvSecurityAddress = 61;
constexpr std::uint32_t kWxsRegisterCells = 24;

bool is_high_level(ActionKind action) {
    return action == ActionKind::verify_even_high || action == ActionKind::verify_odd_high;
}

bool is_odd(ActionKind action) {
    return action == ActionKind::program_odd || action == ActionKind::verify_odd_low ||
           action == ActionKind::verify_odd_high;
}

// A fuse as a read at the given level sees it: a weak fuse holds at the low level only.
std::uint8_t read_fuse(const Device& d, std::uint32_t n, bool high_level) {
    if (n >= d.fuses.size()) return 1;
    std::uint8_t value = d.fuses[n];
    if (high_level && !d.weak_fuses.empty() && std::binary_search(d.weak_fuses.begin(), d.weak_fuses.end(), n))
        value ^= 1;
    return value;
}

// A dead fuse stays erased: the pulse reaches it and nothing happens.
void program_fuse(Device& d, std::uint32_t n, std::uint8_t bit) {
    if (!d.dead_fuses.empty() && std::binary_search(d.dead_fuses.begin(), d.dead_fuses.end(), n)) return;
    if (n < d.fuses.size()) d.fuses[n] &= bit;
}

// Cells of the register for one bit of a UES (or the user code) and the fuse it is.
struct UesCell {
    std::uint32_t cell;
    std::uint32_t fuse;
};

template <class F>
void for_each_kmr_ues_cell(const Device& d, F&& f) {
    const std::uint32_t first = static_cast<std::uint32_t>(ues_first_fuse(d.table_row));
    const std::uint32_t bits = static_cast<std::uint32_t>(ues_length(d.table_row));
    if (d.user_code_part) {
        for (std::uint32_t b = 0; b < bits; ++b) f(UesCell{1 + b + 2 * (b / 8), first + b});
        return;
    }
    const std::uint32_t lead = d.entry->row_bits - d.entry->ues_bits;
    for (std::uint32_t j = 0; j < bits; ++j) f(UesCell{lead + j, first + j});
}

// --- zanKMR ---------------------------------------------------------------------------------------------

std::uint32_t kmr_half_base(const Device& d, std::uint32_t address, bool odd) {
    const std::uint32_t rb = d.entry->row_bits;
    if (d.single_half) return (address - 1) * rb;
    return (2 * (address - 1) + (odd ? 1 : 0)) * rb;
}

void kmr_verify(Device& d, ActionKind action) {
    const std::uint32_t rb = d.entry->row_bits;
    if (action == ActionKind::verify_ues) {
        if (d.non_isp) {
            // The signature register answers the ID value in its low bits.
            std::uint32_t j = 0;
            for_each_kmr_ues_cell(d, [&](UesCell u) {
                const std::uint8_t bit = j < d.entry->id_bits ? ((d.id_value >> j) & 1u) : 1u;
                d.data.set(u.cell, bit);
                ++j;
            });
        } else {
            for_each_kmr_ues_cell(d, [&](UesCell u) { d.data.set(u.cell, read_fuse(d, u.fuse, false)); });
        }
        if (d.user_code_part)
            for (std::uint32_t cell : {0u, 9u, 10u, 19u, 20u, 29u, 30u, 39u}) d.data.set(cell, 1);
        return;
    }
    if (d.single_half && is_odd(action)) return;
    if (d.security) {
        for (std::uint32_t c = 0; c < rb; ++c) d.data.set(c, 0);
        return;
    }
    const bool high = is_high_level(action);
    const bool odd = is_odd(action);
    for (std::uint32_t c = 0; c < rb; ++c) d.data.set(c, 1);
    const std::uint32_t rows = std::min<std::uint32_t>(d.address.size(), d.entry->rows);
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (d.address.get(i) == 0) continue;
        const std::uint32_t base = kmr_half_base(d, i + 1, odd);
        for (std::uint32_t c = 0; c < rb; ++c)
            if (read_fuse(d, base + c, high) == 0) d.data.set(c, 0);
    }
}

void kmr_commit(Device& d, ActionKind action) {
    const std::uint32_t rb = d.entry->row_bits;
    switch (action) {
        case ActionKind::program_even:
        case ActionKind::program_odd: {
            if (d.single_half && action == ActionKind::program_odd) return;
            const std::uint32_t rows = std::min<std::uint32_t>(d.address.size(), d.entry->rows);
            for (std::uint32_t i = 0; i < rows; ++i) {
                if (d.address.get(i) == 0) continue;
                const bool odd = action == ActionKind::program_odd;
                d.programmed_halves.push_back(2 * i + (odd ? 1 : 0));
                const std::uint32_t base = kmr_half_base(d, i + 1, odd);
                for (std::uint32_t c = 0; c < rb; ++c) program_fuse(d, base + c, d.data.get(c));
            }
            return;
        }
        case ActionKind::program_ues:
            for_each_kmr_ues_cell(d, [&](UesCell u) { program_fuse(d, u.fuse, d.data.get(u.cell)); });
            return;
        case ActionKind::program_security: d.security = true; return;
        case ActionKind::bulk_erase:  // the array only; the UES or user code stays
            std::fill(d.fuses.begin(), d.fuses.begin() + std::min<std::size_t>(d.entry->fuse_count, d.fuses.size()), 1);
            d.security = false;
            return;
        case ActionKind::erase_all:
            std::fill(d.fuses.begin(), d.fuses.end(), 1);
            d.security = false;
            return;
        default: return;
    }
}

// --- zanTRV ---------------------------------------------------------------------------------------------

std::uint32_t trv_address(const Device& d) {
    const std::uint32_t rb = d.entry->row_bits;
    std::uint32_t a = 0;
    for (std::uint32_t b = 0; b < d.entry->address_bits; ++b) a |= static_cast<std::uint32_t>(d.data.get(rb + b)) << b;
    return a;
}

// What the last address selected on a zanTRV part. For the architecture register, an array row or the UES
// row, `visit(register, cell, fuse)` is called for each of its cells with the fuse that cell stands for.
enum class TrvSelection { fuses, security_row, nothing };

template <class Visit>
TrvSelection for_each_trv_cell(Device& d, Visit&& visit) {
    if (d.architecture_selected_last) {
        // The architecture bits are stored pairwise swapped after the array.
        const std::uint32_t first = d.entry->rows * d.entry->row_bits;
        for (std::uint32_t t = 0; t < d.architecture.size(); ++t) visit(d.architecture, t, first + (t ^ 1u));
        return TrvSelection::fuses;
    }
    const std::uint32_t rb = d.entry->row_bits;
    const std::uint32_t rows = d.entry->rows;
    const std::uint32_t a = trv_address(d);
    if (a < rows) {
        for (std::uint32_t t = 0; t < rb; ++t) visit(d.data, t, rows * t + a);  // the file lists columns
        return TrvSelection::fuses;
    }
    if (a == kTrvUesAddress) {
        const std::uint32_t first = static_cast<std::uint32_t>(ues_first_fuse(d.table_row));
        for (std::uint32_t j = 0; j < d.entry->ues_bits; ++j) visit(d.data, j, first + j);
        return TrvSelection::fuses;
    }
    return a == kTrvSecurityAddress ? TrvSelection::security_row : TrvSelection::nothing;
}

void trv_verify(Device& d, ActionKind action) {
    const bool high = is_high_level(action);
    const TrvSelection selected = for_each_trv_cell(
        d, [&](Ring& cells, std::uint32_t cell, std::uint32_t fuse) { cells.set(cell, read_fuse(d, fuse, high)); });
    if (selected != TrvSelection::fuses)  // no row there (the security row reads ones)
        for (std::uint32_t t = 0; t < d.entry->row_bits; ++t) d.data.set(t, 1);
}

void trv_commit(Device& d, ActionKind action) {
    if (action == ActionKind::bulk_erase || action == ActionKind::erase_all) {
        std::fill(d.fuses.begin(), d.fuses.end(), 1);
        d.security = false;
        return;
    }
    if (action != ActionKind::program_even) return;
    const TrvSelection selected = for_each_trv_cell(
        d, [&](Ring& cells, std::uint32_t cell, std::uint32_t fuse) { program_fuse(d, fuse, cells.get(cell)); });
    if (selected == TrvSelection::security_row) d.security = true;
}

// --- zanWXS ---------------------------------------------------------------------------------------------

// The fuse cells of the present register contents: the first cell, how many, and the fuse of the first.
struct WxsSpan {
    std::uint32_t first_cell = 0;
    std::uint32_t cells = 0;
    std::uint32_t first_fuse = 0;
};

WxsSpan wxs_span(const Device& d) {
    const std::uint32_t k = d.data.get(22) | (d.data.get(23) << 1);
    if (k != 0) return {0, d.entry->p3, 153 + d.entry->p3 * (k - 1)};
    std::uint32_t n = 0;
    for (std::uint32_t b = 0; b < 4; ++b) n |= static_cast<std::uint32_t>(d.data.get(18 + b)) << b;
    const std::uint32_t rb = d.entry->row_bits;
    if (n + 2 <= d.entry->rows) return {5, rb, rb * n};
    if (n < static_cast<std::uint32_t>(d.entry->rows) + 1) {
        const std::uint32_t half = d.entry->ues_bits / 2;
        return {0, half, static_cast<std::uint32_t>(ues_first_fuse(d.table_row)) + half * (n - (d.entry->rows - 1))};
    }
    return {};
}

void wxs_verify(Device& d, ActionKind action) {
    const WxsSpan s = wxs_span(d);
    const bool high = is_high_level(action);
    for (std::uint32_t c = 0; c < s.cells; ++c) d.data.set(s.first_cell + c, read_fuse(d, s.first_fuse + c, high));
}

void wxs_commit(Device& d, ActionKind action) {
    if (action == ActionKind::bulk_erase || action == ActionKind::erase_all) {
        std::fill(d.fuses.begin(), d.fuses.end(), 1);
        return;
    }
    if (action != ActionKind::program_even) return;
    const WxsSpan s = wxs_span(d);
    for (std::uint32_t c = 0; c < s.cells; ++c) program_fuse(d, s.first_fuse + c, d.data.get(s.first_cell + c));
}

}  // namespace

std::uint32_t data_register_length(const DeviceEntry& entry) {
    switch (family_of_code(entry.device_code)) {
        case DeviceFamily::trv: return entry.row_bits + entry.address_bits;
        case DeviceFamily::wxs: return kWxsRegisterCells;
        case DeviceFamily::kmr: break;
    }
    return entry.row_bits;
}

ActionKind action_of(const Device& d, std::uint8_t op) {
    using namespace opcode;
    const bool kmr = d.family == DeviceFamily::kmr;
    switch (op) {
        case kGlobalBulkErase: return ActionKind::bulk_erase;
        case kEraseAll: return ActionKind::erase_all;
        case kProgramEven: return ActionKind::program_even;
        case kVerifyEvenLow: return ActionKind::verify_even_low;
        case kVerifyEvenHigh: return ActionKind::verify_even_high;
        // The odd half, the UES and the security fuse instructions belong to the zanKMR parts; the zanTRV
        // and zanWXS parts reach their UES and security rows through addresses.
        case kProgramOdd: return kmr ? ActionKind::program_odd : ActionKind::none;
        case kVerifyOddLow: return kmr ? ActionKind::verify_odd_low : ActionKind::none;
        case kVerifyOddHigh: return kmr ? ActionKind::verify_odd_high : ActionKind::none;
        case kProgramSecurity: return kmr ? ActionKind::program_security : ActionKind::none;
        case kProgramUes:
        case kProgramUserCode: return kmr ? ActionKind::program_ues : ActionKind::none;
        case kVerifyUes:
        case kVerifyUserCode: return kmr ? ActionKind::verify_ues : ActionKind::none;
        default: return ActionKind::none;
    }
}

bool is_verify(ActionKind action) {
    switch (action) {
        case ActionKind::verify_even_low:
        case ActionKind::verify_even_high:
        case ActionKind::verify_odd_low:
        case ActionKind::verify_odd_high:
        case ActionKind::verify_ues: return true;
        default: return false;
    }
}

std::uint32_t required_pulse_ms(const Device& d, ActionKind action) {
    if (action == ActionKind::none) return 0;
    if (is_verify(action)) return d.entry->verify_pulse_ms;
    if (action == ActionKind::bulk_erase || action == ActionKind::erase_all) return d.entry->erase_pulse_ms;
    return d.entry->program_pulse_ms;
}

void load_verify(Device& d, ActionKind action) {
    switch (d.family) {
        case DeviceFamily::kmr: kmr_verify(d, action); return;
        case DeviceFamily::trv: trv_verify(d, action); return;
        case DeviceFamily::wxs: wxs_verify(d, action); return;
    }
}

void commit_action(Device& d, ActionKind action) {
    switch (d.family) {
        case DeviceFamily::kmr: kmr_commit(d, action); return;
        case DeviceFamily::trv: trv_commit(d, action); return;
        case DeviceFamily::wxs: wxs_commit(d, action); return;
    }
}

}  // namespace torvex::sim

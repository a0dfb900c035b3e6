// The devices of a chain read whole: which parts they are (ISP codes; IEEE 1149.1 IDCODEs and the ISP
// codes behind the TAPs) against the setup, then the security fuse and the signature register of every
// zanKMR device, read chain-wide in one shift each.
#include <algorithm>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "doctor/internal/chain_access.h"
#include "doctor/internal/chain_read.h"
#include "doctor/internal/stages.h"
#include "doctor/internal/walk.h"

namespace torvex::doctor {

namespace {

constexpr std::uint32_t kVersionMask = 0xF0000000u;  // the version field of a 32-bit identification value
constexpr int kIdcodeBits = 32;

std::string model_of(int row) {
    return std::string(device_row(row).model_name);
}

// Row 0 stands for a device not found in the table, so it is ruled out before its entry is looked
// up.
bool is_kmr_row(int row) {
    return row > 0 && is_kmr_code(device_row(row).device_code);
}

// The IDCODE walk: after Test-Logic-Reset a TAP shows its IDCODE (first bit 1) or its bypass bit (0).
std::vector<std::optional<std::uint32_t>> read_idcodes(Session& s, int taps) {
    Probe& p = s.probe;
    p.tap_reset_to_idle();
    p.tap_idle_to_shift_dr();
    // Long enough for an IDCODE in each TAP; a TAP showing its bypass bit just leaves more of the
    // pattern at the end, which the loop never reaches.
    const Bits in = pattern_bits(static_cast<std::size_t>(taps) * kIdcodeBits + kPatternTail);
    const Bits out = p.shift(in, true);
    p.tap_exit_to_idle();
    std::vector<std::optional<std::uint32_t>> ids(static_cast<std::size_t>(taps));
    std::size_t at = 0;
    for (int i = 0; i < taps && at < out.size(); ++i) {
        const std::size_t position = static_cast<std::size_t>(taps - i);
        // The first bit tells how far to advance. With three TAPs, a 1 at bit 0 gives position 3
        // bits 0..31, a 0 at bit 32 leaves position 2 without an IDCODE, and position 1 starts at
        // bit 33.
        if (out[at] == 1) {
            ids[position - 1] = bits_value(out, at, kIdcodeBits);
            at += kIdcodeBits;
        } else {
            ++at;
        }
    }
    return ids;
}

// Compares with the version field masked, so another revision of a part still finds its row. Rows
// that are not user-code parts are skipped, and the first match wins.
std::optional<int> row_of_idcode(std::uint32_t value) {
    for (int row = 0; row < kDeviceTableRows; ++row) {
        const DeviceEntry& e = device_row(row);
        if (is_user_code_part(e) && (id_value(e) & ~kVersionMask) == (value & ~kVersionMask)) return row;
    }
    return std::nullopt;
}

// Both vectors are indexed by position minus one. An empty idcodes entry means the TAP showed its
// bypass bit.
struct JtagIds {
    std::vector<std::uint8_t> codes;  // position 1 first
    std::vector<std::optional<std::uint32_t>> idcodes;
};

// Needs s.rows sized to the chain length, but not yet its contents, since the same instruction
// goes to each device. The IDCODEs are read first, straight after a TAP reset, before any
// instruction is loaded.
JtagIds identify_jtag(Session& s) {
    const int n = static_cast<int>(s.rows.size());
    JtagIds ids;
    ids.idcodes = read_idcodes(s, n);
    ChainAccess chain(s);
    chain.load([](int) { return Instruction::verify_bscan_id; });
    // The ones are filler to push the codes out. The first 8 bits belong to the device nearest
    // SDO, so the loop below stores them at the highest position.
    const Bits out = chain.shift_data(Bits(static_cast<std::size_t>(n) * kIspCodeBits, 1));
    ids.codes.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        ids.codes[static_cast<std::size_t>(n - 1 - i)] =
            static_cast<std::uint8_t>(bits_value(out, static_cast<std::size_t>(i) * kIspCodeBits, kIspCodeBits));
    return ids;
}

void wrong_device(Session& s, int position, const std::string& seen, int expected, bool reordered) {
    s.add({.kind = FindingKind::wrong_device,
           .position = position,
           .evidence = seen + "; the setup names " + model_of(expected) + " (" + hex8(isp_code_of_row(expected)) +
                       ") at position " + std::to_string(position) +
                       (reordered ? "; the chain holds the setup's devices in another order" : ""),
           .check = "the part fitted at position " + std::to_string(position) +
                    " against the board's drawing, or the setup's device list"});
}

// An IDCODE that matches the table's with its version field masked, but not whole.
void check_version(Session& s, int position, std::uint32_t idcode, int row) {
    const std::uint32_t want = id_value(device_row(row));
    // Silent on an exact match and on a value that differs outside the version field; the latter
    // is another part, not another revision.
    if (idcode == want || (idcode & ~kVersionMask) != (want & ~kVersionMask)) return;
    s.add({.kind = FindingKind::version,
           .position = position,
           .evidence = "IDCODE " + hex32(idcode) + ", the table's " + hex32(want) +
                       ": only the version field (bits 28-31) differs",
           .check = "another revision of " + model_of(row) + " is fitted: check that its programming data suit it"});
}

}  // namespace

// Runs once the chain length is known and s.rows has that size. It settles a table row for each
// position, which check_devices relies on, and then reports where the chain departs from the
// setup. For an ISP chain s.codes is already filled; for IEEE 1149.1 it is read here.
void compare_with_setup(Session& s) {
    const int n = static_cast<int>(s.rows.size());
    std::vector<std::optional<std::uint32_t>> idcodes(static_cast<std::size_t>(n));
    if (s.jtag) {
        JtagIds ids = identify_jtag(s);
        s.codes = ids.codes;
        idcodes = ids.idcodes;
    }
    const std::vector<std::uint8_t>& codes = s.codes;
    for (int p = 1; p <= n; ++p) {
        const std::size_t i = static_cast<std::size_t>(p - 1);
        int row = find_device_row(codes[i]).value_or(0);
        // An IDCODE overrules the ISP code: if no row matches it, the row becomes 0 even when the
        // ISP code was found.
        if (idcodes[i]) row = row_of_idcode(*idcodes[i]).value_or(0);
        if (s.has_setup() && n == s.expected_length()) {
            const int expected = s.request.expected_rows[i];
            // The setup's row replaces the looked-up one when the ISP code agrees. An IDCODE that
            // was read need not match at this point, only the expected part must be one that has
            // such a value; the value itself is compared further down.
            if (isp_code_of_row(expected) == codes[i] && (!idcodes[i] || is_user_code_part(device_row(expected))))
                row = expected;
        }
        s.rows[i] = row;
    }
    std::string list;
    for (int p = 1; p <= n; ++p) list += (p > 1 ? ", " : "") + hex8(codes[static_cast<std::size_t>(p - 1)]);
    s.step("ids", "ISP codes from position 1: " + list);
    // With nothing to compare against, what remains to report is a device without a table row, or
    // a revision that differs from the table's.
    if (!s.has_setup()) {
        for (int p = 1; p <= n; ++p) {
            const std::size_t i = static_cast<std::size_t>(p - 1);
            if (s.rows[i] == 0)
                s.add({.kind = FindingKind::wrong_device,
                       .position = p,
                       .evidence = "the device at position " + std::to_string(p) + " answers ISP code " +
                                   hex8(codes[i]) + ", no device of the table",
                       .check = "the part fitted at position " + std::to_string(p)});
            else if (idcodes[i])
                check_version(s, p, *idcodes[i], s.rows[i]);
        }
        return;
    }
    const int expected_n = s.expected_length();
    // With different lengths the positions cannot be paired with the setup's list, so the
    // comparison stops here. The rows found by table lookup stay in s.rows.
    if (n != expected_n) {
        s.add({.kind = FindingKind::chain_length,
               .evidence = std::string("the pattern came back through ") + std::to_string(n) +
                           (s.jtag ? " bypass registers" : " ID registers") + "; the setup lists " +
                           std::to_string(expected_n) + " devices",
               .check = n < expected_n
                            ? "a device bridged out of the chain (a jumper, a 0-ohm link) or the setup's list"
                            : "devices in the chain that the setup does not list"});
        return;
    }
    std::vector<std::uint8_t> expected_codes, found_codes = codes;
    for (int row : s.request.expected_rows) expected_codes.push_back(isp_code_of_row(row));
    // Sorted copies show whether both lists hold the same codes equally often, whatever the order.
    // Expected 1, 2, 2 against found 2, 1, 2 counts as reordered, while 1, 1, 2 does not. The
    // originals keep their order for the loop below.
    std::vector<std::uint8_t> a = expected_codes, b = found_codes;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const bool reordered = a == b;
    for (int p = 1; p <= n; ++p) {
        const std::size_t i = static_cast<std::size_t>(p - 1);
        const int expected = s.request.expected_rows[i];
        if (codes[i] != expected_codes[i]) {
            const int row = find_device_row(codes[i]).value_or(0);
            wrong_device(
                s, p, "ISP code " + hex8(codes[i]) + (row ? " (" + model_of(row) + ")" : " (no device of the table)"),
                expected, reordered);
            continue;
        }
        // For other parts the matching ISP code is all there is to compare.
        if (!is_user_code_part(device_row(expected))) continue;
        const std::uint32_t want = id_value(device_row(expected));
        if (!idcodes[i]) {
            // The ISP code already matches at this position, so a changed order is not offered as
            // the explanation.
            wrong_device(s, p, "the TAP shows a bypass bit, not the IDCODE of a " + model_of(expected), expected,
                         false);
        } else if ((*idcodes[i] & ~kVersionMask) != (want & ~kVersionMask)) {
            wrong_device(s, p, "IDCODE " + hex32(*idcodes[i]), expected, false);
        } else {
            check_version(s, p, *idcodes[i], expected);
        }
    }
}

namespace {

// The zanKMR devices' data registers after `verify`, each the register of its position (empty for the
// other devices); `deselect_rows` first shifts zeros through every address register (no row addressed).
std::vector<Bits> kmr_data_after(Session& s, ChainAccess& chain, Instruction verify, bool deselect_rows) {
    auto kmr = [](int row) { return is_kmr_row(row); };
    auto only_kmr = [&](Instruction instruction) {
        // Returning nothing for the other devices makes load give them flowthru, in step with the
        // zero length counted for them below.
        return [&, instruction](int row) { return kmr(row) ? std::optional(instruction) : std::nullopt; };
    };
    if (deselect_rows) {
        chain.load(only_kmr(Instruction::address_register_shift));
        // One zero for each address cell of the zanKMR devices together, so that zeros fill all of
        // their address registers in a single shift.
        std::size_t cells = 0;
        for (int row : s.rows) cells += kmr(row) ? device_row(row).address_bits : 0;
        chain.shift_data(Bits(cells, 0));
    }
    chain.load(only_kmr(verify));
    // One clock with the verify instruction in force, before the next load replaces it with the
    // data shift.
    chain.pulse();
    chain.load(only_kmr(Instruction::data_register_shift));
    auto length = [&](int row) { return kmr(row) ? static_cast<int>(device_row(row).row_bits) : 0; };
    std::size_t cells = 0;
    for (int row : s.rows) cells += static_cast<std::size_t>(length(row));
    // The ones are filler that pushes the registers out. The count comes from the same length
    // function that splits the output, so the two must stay in agreement or the registers of
    // several devices get mixed.
    const Bits out = chain.shift_data(Bits(cells, 1));
    return registers_by_position(s.rows, out, length);
}

// The identification value a non-ISP part answers in the low bits of its signature register.
std::uint32_t signature_value(const Bits& data, const DeviceEntry& e) {
    std::uint32_t value = 0;
    const std::uint32_t lead = e.row_bits - e.ues_bits;
    for (std::uint32_t j = 0; j < e.id_bits && j < 32; ++j) {
        // In user-code parts the value starts at cell 1 and two cells are skipped after each 8
        // bits: bits 0..7 sit in cells 1..8, bits 8..15 in cells 11..18. In other parts it lies in
        // consecutive cells from lead on.
        const std::uint32_t cell = is_user_code_part(e) ? 1 + j + 2 * (j / 8) : lead + j;
        // A cell beyond the data read counts as 0.
        if (cell < data.size() && data[cell]) value |= 1u << j;
    }
    return value;
}

void secured_parts(Session& s, ChainAccess& chain) {
    const std::vector<Bits> data = kmr_data_after(s, chain, Instruction::verify_even_low, true);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // A single 1 is enough to take the part as open. Empty registers, from other devices or a
        // short read, are skipped, since an empty range would otherwise pass as all zeros.
        if (data[i].empty() || std::find(data[i].begin(), data[i].end(), 1) != data[i].end()) continue;
        const int p = static_cast<int>(i) + 1;
        s.add({.kind = FindingKind::secured,
               .position = p,
               .evidence = "verify even (low level) with no row addressed: the " + std::to_string(data[i].size()) +
                           " data cells of device " + std::to_string(p) + " read all 0 (an open part reads all 1)",
               .check = "its security fuse is set: its array cannot be read back, verified or checksummed; it can "
                        "still be erased and programmed, and its UES stays readable"});
    }
}

void non_isp_parts(Session& s, ChainAccess& chain) {
    // No zeros are shifted into the address registers this time; secured_parts, run before on the
    // same chain object, did that.
    const std::vector<Bits> data = kmr_data_after(s, chain, Instruction::verify_electronic_signature, false);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i].empty()) continue;
        const DeviceEntry& e = device_row(s.rows[i]);
        const std::uint32_t want = id_value(e);
        const std::uint32_t got = signature_value(data[i], e);
        // Shifting a 32-bit 1 by 32 is undefined, so full-width values take the other branch,
        // which also ignores the version field. With id_bits 16 the mask is 0xFFFF.
        const std::uint32_t mask = e.id_bits >= 32 ? ~kVersionMask : (1u << e.id_bits) - 1u;
        // An answer that is not the table's identification value gives no finding.
        if ((got & mask) != (want & mask)) continue;
        const int p = static_cast<int>(i) + 1;
        s.add({.kind = FindingKind::non_isp,
               .position = p,
               .evidence = "the signature register of device " + std::to_string(p) + " answers " + hex32(got) +
                           ", the identification value of " + std::string(e.model_name),
               .check = "a variant that is not in-system-programmable is fitted: it ignores program and erase; "
                        "fit the ISP part or program it in a socket"});
        // The masked values agree here, so any difference left in a 32-bit value is in the version
        // field.
        if (e.id_bits >= 32 && got != want)
            s.add({.kind = FindingKind::version,
                   .position = p,
                   .evidence = "its identification value " + hex32(got) + ", the table's " + hex32(want) +
                               ": only the version field (bits 28-31) differs",
                   .check = "another revision of " + std::string(e.model_name) + " is fitted"});
    }
}

}  // namespace

// Needs the rows that compare_with_setup fills in. What it learns goes into the session's
// findings; the result is true on each path, including when the checks are skipped.
bool check_devices(Session& s) {
    if (std::none_of(s.rows.begin(), s.rows.end(), is_kmr_row)) return true;
    // A device without a row is counted with no register bits. If that is wrong, the registers
    // read through it would be split at the wrong places.
    if (std::find(s.rows.begin(), s.rows.end(), 0) != s.rows.end()) return true;  // unknown parts: hands off
    // Both checks share this object because it tracks the ISP state between loads: the second
    // check starts from execute, where the first one ended. Its destructor brings the chain back
    // to idle.
    ChainAccess chain(s);
    secured_parts(s, chain);
    non_isp_parts(s, chain);
    s.step("devices", "security fuse and signature register of every zanKMR device read");
    return true;
}

}  // namespace torvex::doctor

// The export's frame: the chain check first, then each row's block.
#include "svf/svf_export.h"

#include <stdexcept>
#include <string>

#include "catalog/device_facts.h"
#include "svf/internal/kmr_blocks.h"

namespace torvex::svf {

namespace {

constexpr int kIdcodeBits = 32;
constexpr int kIspCodeBits = 8;

const char* work_name(RowWork work) {
    switch (work) {
        case RowWork::program_and_verify: return "Program & Verify";
        case RowWork::verify: return "Verify";
        case RowWork::erase: return "Erase";
        case RowWork::none: return "No Operation";
    }
    return "";
}

// Lowest bit first, the order in which Bits are shifted: value 5 with count 4 appends 1, 0, 1, 0.
void push_bits(Bits& bits, std::uint32_t value, int count) {
    for (int b = 0; b < count; ++b) bits.push_back((value >> b) & 1u);
}

// After Test-Logic-Reset the part with an identification register shows its IDCODE, every other part
// BYPASS (one bit, 0); behind "verify bscan id" the parts in bypass show their ISP code, which the
// engine's scan reads (never for the part with the IDCODE). The TAP nearest TDO comes out first.
void write_chain_check(SvfWriter& w, std::span<const ExportRow> rows) {
    const int n = static_cast<int>(rows.size());
    w.comment("chain check: the IDCODE or BYPASS of every TAP after Test-Logic-Reset");
    Bits expected;
    // Position n is nearest TDO, so its bits must be the first in the vector. With three rows and
    // the identification register only in row 2, bit 0 is row 3's BYPASS, bits 1 to 32 the IDCODE
    // and bit 33 row 1's BYPASS.
    for (int p = n; p >= 1; --p) {
        const DeviceEntry& d = device_row(rows[static_cast<std::size_t>(p - 1)].table_row);
        if (is_user_code_part(d))
            push_bits(expected, id_value(d), kIdcodeBits);
        else
            expected.push_back(0);
    }
    // This must be the first scan after STATE RESET: an instruction scan before it would replace
    // what the reset selected.
    w.chain_scan(false, Bits(expected.size(), 0), expected, Bits(expected.size(), 1));
    w.comment("chain check: the ISP code of every part in bypass, read through \"verify bscan id\"");
    Bits ir, codes, mask;
    const std::uint8_t bscan = instruction_info(Instruction::verify_bscan_id).opcode;
    // The three vectors grow in the same TDO-first order, so each part's opcode, code and mask
    // stay aligned.
    for (int p = n; p >= 1; --p) {
        const DeviceEntry& d = device_row(rows[static_cast<std::size_t>(p - 1)].table_row);
        push_bits(ir, bscan, kInstructionBits);
        push_bits(codes, d.device_code & 0xFFu, kIspCodeBits);
        // The part with the IDCODE keeps its eight places in the scan but is masked out; leaving
        // them out would shift the codes of the parts nearer TDI.
        mask.insert(mask.end(), kIspCodeBits, is_user_code_part(d) ? 0 : 1);
    }
    w.chain_scan(true, ir, {}, {});
    w.chain_scan(false, Bits(codes.size(), 0), codes, mask);
}

void write_row(SvfWriter& w, const ExportRow& row, int index) {
    const bool needs_image = row.work == RowWork::program_and_verify || row.work == RowWork::verify;
    // Checked before anything of this row is written, though the text of earlier rows is already
    // in the stream when this throws.
    if (needs_image && row.image == nullptr)
        throw std::logic_error("an exported row to program or verify has no fuse map");
    const KmrTarget t{device_row(row.table_row), index};
    w.comment("");
    w.comment("row " + std::to_string(index) + ": " + std::string(t.device.model_name) + ", " + work_name(row.work) +
              (row.file.empty() ? std::string() : " of " + row.file));
    // A row without work leaves only its comments; no scan is written for it.
    if (row.work == RowWork::none) return;
    // The blocks below write instructions and data for the selected device only, so the selection
    // has to come first.
    w.select(index);
    switch (row.work) {
        case RowWork::program_and_verify:
            // The UES is erased only when the file brings a new one. Without it the row gets the
            // global bulk erase, and the program and verify blocks leave the UES out too.
            write_erase(w, t, row.image->ues_present);
            write_program(w, t, row.image->fuses, row.image->ues_present);
            write_verify(w, t, row.image->fuses, row.image->ues_present);
            // Comes last, so that a player which stops at the first mismatch never reaches the
            // fuse after a failed verify.
            if (row.program_security) write_security_fuse(w, t);
            break;
        // A row that only verifies compares the array and leaves the UES out, even when the image
        // carries one.
        case RowWork::verify: write_verify(w, t, row.image->fuses, false); break;
        case RowWork::erase: write_erase(w, t, false); break;
        case RowWork::none: break;
    }
}

}  // namespace

std::expected<void, ExportRefusal> check_export_rows(std::span<const ExportRow> rows) {
    // Row 0 stands for the setup as a whole, since rows count from 1.
    if (rows.empty()) return std::unexpected(ExportRefusal{0, "the setup has no rows"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const ExportRow& r = rows[i];
        // Tested before device_row is called, so that no index outside the table reaches it; 0,
        // the default of an ExportRow, counts as no device.
        if (r.table_row <= 0 || r.table_row >= kDeviceTableRows)
            return std::unexpected(ExportRefusal{row, "row " + std::to_string(row) + " has no device"});
        const DeviceEntry& d = device_row(r.table_row);
        if (!is_kmr_code(d.device_code))
            return std::unexpected(ExportRefusal{row, "row " + std::to_string(row) + ": " + std::string(d.model_name) +
                                                          " has no JTAG path (no TAP; ISP chains only)"});
    }
    return {};
}

void write_svf_export(std::span<const ExportRow> rows, std::string_view title, std::ostream& out) {
    // Rows with no operation count as well: their devices still sit in the chain and must be
    // padded with flowthru.
    const int n = static_cast<int>(rows.size());
    SvfWriter w(out, n);
    w.comment(title);
    std::string chain = "chain, position 1 nearest TDI:";
    for (int p = 1; p <= n; ++p)
        chain += " " + std::to_string(p) + " " +
                 std::string(device_row(rows[static_cast<std::size_t>(p - 1)].table_row).model_name);
    w.comment(chain);
    w.comment("instructions go to one device at a time, every other device gets flowthru (a zero-length data path)");
    w.comment("RUNTEST counts TCK at " + std::to_string(kExportTckHz / 1000) + " kHz and states each pulse's time");
    // Scans end in Run-Test/Idle, where the pulse after an instruction has to take place.
    w.line("ENDIR IDLE;");
    w.line("ENDDR IDLE;");
    // Data scans need no header or trailer, because flowthru adds no bits for the other devices.
    w.line("HDR 0;");
    w.line("TDR 0;");
    // Loads the IDCODE or BYPASS that the first scan of the chain check compares, so nothing may
    // be scanned in between.
    w.line("STATE RESET;");
    w.line("STATE IDLE;");
    write_chain_check(w, rows);
    for (int p = 1; p <= n; ++p) write_row(w, rows[static_cast<std::size_t>(p - 1)], p);
    w.comment("");
    w.comment("end: Test-Logic-Reset");
    w.line("STATE RESET;");
}

}  // namespace torvex::svf

// The programming of a JTAG chain written as SVF: per configuration row its Program & Verify, Verify or
// Erase, scan for scan as the engine's JTAG path does it, so that any JTAG tool can play it.
#pragma once

#include <expected>
#include <ostream>
#include <span>
#include <string>

#include "jedec/jedec_reader.h"

namespace torvex::svf {

enum class RowWork { program_and_verify, verify, erase, none };

struct ExportRow {
    int table_row = 0;  // device table row of the row's device (position = index + 1)
    RowWork work = RowWork::none;
    std::string file;                   // the fuse file, as the comments name it
    const JedecImage* image = nullptr;  // program and verify: the file as read for the device
    bool program_security = false;      // program and verify: the file asks for the security fuse
};

// Why a setup has no SVF form: the row (1-based) and the text.
struct ExportRefusal {
    int row = 0;
    std::string text;
};

// The rows a JTAG chain can be given: zanKMR parts only (zanTRV and zanWXS parts have no TAP). The first
// row that is not, refused by its number.
std::expected<void, ExportRefusal> check_export_rows(std::span<const ExportRow> rows);

// Writes the SVF: a chain check (what every TAP shows after Test-Logic-Reset, the ISP codes behind
// "verify bscan id"), then each row's work in row order. Preconditions: check_export_rows passed, and
// every row that programs or verifies has its image.
void write_svf_export(std::span<const ExportRow> rows, std::string_view title, std::ostream& out);

}  // namespace torvex::svf

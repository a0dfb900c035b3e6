// torvex-cli svf export SETUP.dld -o FILE.svf: the setup's rows (a JTAG chain, row k at position k) as
// SVF: each row's Program & Verify, Verify or Erase; No Operation rows are passed by.
#include <fstream>
#include <ostream>
#include <spanstream>
#include <vector>

#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/output_file.h"
#include "cli/svf_commands.h"
#include "engine/result_text.h"
#include "jedec/jedec_files.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/setup_rows.h"
#include "shell/model/configuration_setup.h"
#include "shell/model/dld_file.h"
#include "svf/svf_export.h"

namespace torvex::cli {

namespace {

int refuse(CliContext& context, const std::string& text) {
    context.err << "torvex-cli: svf export: " << text << "\n";
    return kExitFailed;
}

// A result text as one line: without the tabs and line ends it carries for the messages window.
std::string one_line(std::string text) {
    const auto blank = [](char c) { return c == '\t' || c == '\r' || c == '\n' || c == ' '; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    return text.substr(first);
}

std::optional<svf::RowWork> work_of(shell::OperationCode op) {
    switch (op) {
        case shell::OperationCode::program_and_verify: return svf::RowWork::program_and_verify;
        case shell::OperationCode::verify: return svf::RowWork::verify;
        case shell::OperationCode::erase: return svf::RowWork::erase;
        case shell::OperationCode::no_operation: return svf::RowWork::none;
        case shell::OperationCode::checksum:
        case shell::OperationCode::read_and_save: break;
    }
    return std::nullopt;  // reads that bring data back: SVF only compares
}

}  // namespace

int run_svf_export(CliContext& context, const CommandArgs& args) {
    const std::string& setup_path = args.operand(0);
    const std::string output = *args.value("-o");
    if (const auto stop = check_file_plan(
            context,
            FilePlan().setup(setup_path, SetupUse::export_rows).output("the output", output, "Save As  .SVF  File")))
        return *stop;
    const auto bytes = shell::read_setup_file(setup_path);
    if (!bytes) return refuse(context, bytes.error());
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // A row whose operation the file does not name would be read as Program & Verify: refused.
    if (const auto refused = refuse_invalid_operations(context, setup_path)) return *refused;
    // Every device name the tool set knows: the export needs no installation's device list.
    const shell::DeviceList& devices = every_known_device();
    shell::ConfigurationSetup setup(devices);
    const shell::DldReadReport report = shell::read_dld_rows(in, setup_path, setup);
    setup.file_name = setup_path;  // the rows' relative names are found beside it
    setup.has_file_name = true;
    if (report.too_many_rows) return refuse(context, report.too_many_text);

    // The rows first, so that a part without a JTAG path is refused before any fuse file is read.
    std::vector<svf::ExportRow> rows;
    for (const shell::ConfigRow& row : setup.rows()) {
        const std::string number = std::to_string(row.index);
        svf::ExportRow out;
        if (!devices.valid_index(row.device)) return refuse(context, "row " + number + " has no device");
        const auto code = shell::device_code_of_name(devices.name(row.device));
        const auto table_row = code ? find_device_row(*code) : std::nullopt;
        if (!table_row)
            return refuse(context, "row " + number + ": no device table row for " + devices.name(row.device));
        out.table_row = *table_row;
        const auto work = work_of(row.operation);
        if (!work)
            return refuse(context, "row " + number + ": " + std::string(shell::grid_text(row.operation)) +
                                       " reads the device back, and SVF can only compare; give the row V or NOP");
        out.work = *work;
        out.file = setup.file_path(row);
        rows.push_back(std::move(out));
    }
    if (auto checked = svf::check_export_rows(rows); !checked) return refuse(context, checked.error().text);

    std::vector<JedecImage> images(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        svf::ExportRow& out = rows[i];
        if (out.work != svf::RowWork::program_and_verify && out.work != svf::RowWork::verify) continue;
        const std::string number = std::to_string(i + 1);
        if (out.file.empty()) return refuse(context, "row " + number + " has no fuse file");
        JedecRead read = read_and_check_jedec_path(out.file, device_row(out.table_row), ChainKind::jtag);
        if (read.result != result::kOk) {
            const shell::SetupRows setup_rows(setup);
            const auto text = engine_result_text(read.result, static_cast<std::int16_t>(i + 1), &setup_rows, 1);
            return refuse(context, "row " + number + ": " +
                                       (text ? one_line(*text) : std::string("the fuse file cannot be used")));
        }
        images[i] = std::move(read.image);
        out.image = &images[i];
        out.program_security = effective_security_flag(*out.image, 0) != 0;
    }

    const auto written = write_output(context, output, [&](std::ostream& o) {
        svf::write_svf_export(rows, "SVF of " + setup_path + " written by torvex-cli svf export", o);
        return true;
    });
    if (!written) return refuse(context, written.error());
    report_stream(context, output) << "svf export: " << output << ": " << rows.size() << " rows of a JTAG chain\n";
    return kExitOk;
}

}  // namespace torvex::cli

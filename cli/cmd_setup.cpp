// torvex-cli setup show FILE | set FILE --row N [--device M] [--file F] [--op OP]: a setup's rows shown,
// or one row changed and the setup written back with the .dld writer (a whole new file put in place).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <spanstream>
#include <sstream>

#include "catalog/nearest_names.h"
#include "cli/console_ui.h"
#include "files/replace_file.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/startup.h"
#include "shell/model/dld_file.h"
#include "shell/model/operation_code.h"
#include "text/quoted_text.h"

namespace torvex::cli {

namespace {

// The setup the file holds, its read messages said on standard error; nullopt when it cannot be read.
std::optional<shell::DldReadReport> read_setup(CliContext& context, const std::string& path,
                                               shell::ConfigurationSetup& setup) {
    // Read no further than a setup file may hold (a device that never ends included).
    const auto bytes = shell::read_setup_file(path);
    if (!bytes) {
        context.err << "torvex-cli: " << bytes.error() << "\n";
        return std::nullopt;
    }
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const shell::DldReadReport report = shell::read_dld_rows(in, path, setup);
    for (const std::string& message : report.messages) {
        std::string line = message;
        std::erase(line, '\r');
        context.err << line;
    }
    return report;
}

void show_rows(std::ostream& out, const shell::ConfigurationSetup& setup) {
    for (const shell::ConfigRow& row : setup.rows()) {
        const std::string device(setup.device_name_of(row));
        const std::string token(shell::file_token(row.operation));
        char line[96];
        std::snprintf(line, sizeof line, "%2d  %-7s %-4s ", row.index, device.c_str(), token.c_str());
        out << line << row.file << "\n";
    }
}

struct RowEdit {
    int row = 0;
    std::optional<std::string> device, file, op;
};

// A relative name is taken from the setup's folder, not from where the command was typed: a fuse file
// that is not there is said at once, not at the next check. (A Read & Save row names a file to come.)
void warn_if_not_found(CliContext& context, const shell::ConfigurationSetup& setup, const shell::ConfigRow& row) {
    if (row.file.empty() || row.operation == shell::OperationCode::read_and_save) return;
    const std::string path = setup.file_path(row);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return;
    context.err << "torvex-cli: warning: row " << row.index << "'s file " << row.file << " is not found (tried " << path
                << "; a relative name is taken from the setup's folder)\n";
}

int set_row(CliContext& context, const CommandArgs& args, const RowEdit& edit, shell::ConfigurationSetup& setup,
            const shell::DldReadReport& report) {
    const std::string& path = args.operand(0);
    const auto usage = [&](const std::string& what) { return refuse_usage(context, args, what); };
    // What the reader put in place of what it could not read must not be written back as if it were so.
    if (!report.invalid_operations.empty() || report.too_many_rows) {
        context.err << "torvex-cli: " << path << " has rows that cannot be kept as they are; not changed\n";
        return kExitFailed;
    }
    shell::ConfigRow* row = setup.row_at(edit.row);
    if (!row) return usage("no row " + std::to_string(edit.row) + " in " + path);
    for (const shell::ConfigRow& other : setup.rows())
        if (other.device < 0 && other.index != edit.row) {
            context.err << "torvex-cli: row " << other.index << " of " << path
                        << " names no known device; not changed\n";
            return kExitFailed;
        }
    if (edit.device) {
        const int device = shell::find_device_name(setup.devices(), *edit.device);
        if (device < 0) {
            const std::vector<std::string_view> names(setup.devices().names().begin(), setup.devices().names().end());
            return usage("no device " + quoted_text(*edit.device) + " in the device list" +
                         did_you_mean(*edit.device, names));
        }
        row->device = static_cast<std::int16_t>(device);
    }
    if (edit.file) row->file = *edit.file;
    if (edit.op) {
        bool j_flag = setup.j_flag;
        const int op = shell::parse_operation_token(*edit.op, j_flag);
        if (op < 0) {
            constexpr std::array<std::string_view, 6> kTokens{"PV", "V", "C", "RS", "E", "NOP"};
            return usage("unknown operation " + quoted_text(*edit.op) + did_you_mean(*edit.op, kTokens));
        }
        row->operation = static_cast<shell::OperationCode>(op);
        setup.j_flag = j_flag;
    }
    if (row->device < 0) return usage("row " + std::to_string(edit.row) + " needs --device");
    if (auto written = files::replace_file(path, shell::dld_text(setup)); !written) {
        context.err << "torvex-cli: " << written.error() << "\n";
        return kExitFailed;
    }
    show_rows(context.out, setup);
    warn_if_not_found(context, setup, *row);
    return kExitOk;
}

// `then` on the setup the file holds; exit status 1 when it cannot be read (said on standard error).
int with_setup(CliContext& context, const std::string& path,
               const std::function<int(shell::ConfigurationSetup&, const shell::DldReadReport&)>& then) {
    ConsoleUi early(context.out, context.err, nullptr, std::nullopt, false);
    const auto devices = shell::load_device_list(early, shell::device_list_path());
    if (!devices) return kExitFailed;
    shell::ConfigurationSetup setup(*devices);
    const auto report = read_setup(context, path, setup);
    if (!report) return kExitFailed;
    setup.file_name = path;
    setup.has_file_name = true;
    return then(setup, *report);
}

}  // namespace

int run_setup_show(CliContext& context, const CommandArgs& args) {
    return with_setup(context, args.operand(0), [&](shell::ConfigurationSetup& setup, const shell::DldReadReport&) {
        show_rows(context.out, setup);
        return kExitOk;
    });
}

int run_setup_set(CliContext& context, const CommandArgs& args) {
    const RowEdit edit{.row = static_cast<int>(*args.number("--row")),
                       .device = args.value("--device"),
                       .file = args.value("--file"),
                       .op = args.value("--op")};
    if (edit.row < 1) return refuse_usage(context, args, "--row takes a row number from 1");
    return with_setup(context, args.operand(0),
                      [&](shell::ConfigurationSetup& setup, const shell::DldReadReport& report) {
                          return set_row(context, args, edit, setup, report);
                      });
}

}  // namespace torvex::cli

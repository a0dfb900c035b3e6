// torvex-cli run SETUP.dld: Run Operation on the setup the file holds, then its rows; recorded in the
// production database, with a serial in a row's UES when --serial asks for one.
#include "cli/board_run.h"
#include "cli/production_commands.h"
#include "cli/production_record.h"

namespace torvex::cli {

std::expected<std::optional<production::SerialOptions>, int> serial_options(CliContext& context,
                                                                            const CommandArgs& args) {
    if (!args.has("--serial")) {
        for (const std::string_view needs : {"--serial-step", "--serial-end", "--serial-row", "--new-serial"})
            if (args.has(needs))
                return std::unexpected(refuse_usage(context, args, std::string(needs) + " needs --serial START"));
        return std::nullopt;
    }
    production::SerialOptions serial{.start = *args.number("--serial")};
    if (args.has("--serial-step")) serial.step = *args.number("--serial-step");
    if (args.has("--serial-end")) serial.end = *args.number("--serial-end");
    if (args.has("--serial-row")) serial.row = static_cast<int>(*args.number("--serial-row"));
    serial.new_serial = args.has("--new-serial");
    if (serial.start < 1 || serial.step < 1)
        return std::unexpected(refuse_usage(context, args, "--serial and --serial-step take whole numbers from 1"));
    if (serial.end && *serial.end < serial.start)
        return std::unexpected(refuse_usage(context, args, "--serial-end is below --serial"));
    return serial;
}

int run_run(CliContext& context, const CommandArgs& args) {
    const std::string& setup = args.operand(0);
    auto serial = serial_options(context, args);
    if (!serial) return serial.error();
    // A row whose operation the file does not name would run Program & Verify in its place: refused here,
    // before the board is touched. (The desktop grid shows the substitution before anything runs.)
    if (const auto refused = refuse_invalid_operations(context, setup)) return *refused;
    FilePlan plan;
    plan.board(context).device_list().setup(setup, SetupUse::run);
    if (const auto stop = check_file_plan(context, with_records(plan, context))) return *stop;
    BoardRun run(context, {.setup = setup, .serial = *serial, .board_id = args.value("--board-id")});
    if (!run.open()) return run.result_if_unopened().status;
    return run.run().status;
}

}  // namespace torvex::cli

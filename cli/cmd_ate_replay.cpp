// torvex-cli ate replay BASE [--files N]: Simulate ATE Testing on a console. The files BASE0.tst,
// BASE1.tst, ... are played through the port in turn; the messages as the messages window shows them, the
// progress line on a terminal, the counts at the end. Exit 0 only when every file played without a mismatch.
#include <ostream>

#include "ate/replay.h"
#include "cli/ate_commands.h"
#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "cli/production_record.h"
#include "engine/result_text.h"
#include "production/file_digest.h"
#include "shell/commands/ate_simulation.h"

namespace torvex::cli {

namespace {

std::string_view row_status(ate::FileEnd end) {
    switch (end) {
        case ate::FileEnd::passed: return "PASS";
        case ate::FileEnd::failed:
        case ate::FileEnd::refused:
        case ate::FileEnd::missing: return "FAIL";
        case ate::FileEnd::stopped: return "STOPPED";
        case ate::FileEnd::not_reached: break;
    }
    return "";
}

// A row per vector file of the set, its digest taken before the replay reads it; how each ended once
// the replay has said (none when it never started).
std::vector<production::RowOutcome> vector_file_rows(const std::string& base, int count) {
    std::vector<production::RowOutcome> rows;
    for (int i = 0; i < count; ++i) {
        const std::string file = ate::replay_file_name(base, i);
        rows.push_back({.position = i,
                        .operation = "ATE replay",
                        .file = record_path(file),
                        .file_sha256 = production::file_sha256(file).value_or("")});
    }
    return rows;
}

void mark_rows(std::vector<production::RowOutcome>& rows, const std::vector<ate::FileReplayed>& files) {
    for (std::size_t i = 0; i < rows.size() && i < files.size(); ++i) {
        if (files[i].end == ate::FileEnd::not_reached) continue;
        rows[i].status = row_status(files[i].end);
        rows[i].code = files[i].code;
        rows[i].text = files[i].text;
    }
}

}  // namespace

int run_ate_replay(CliContext& context, const CommandArgs& args) {
    shell::SimulationFields fields;
    fields.file_count = args.value("--files").value_or("1");
    if (args.operand(0).empty()) return refuse_usage(context, args, "the base name is empty");
    fields.base_name = args.operand(0);
    // The count is refused before any port is opened, with the dialog's own text.
    const auto count = shell::simulation_file_count(fields.file_count);
    if (!count) return refuse_usage(context, args, std::string(shell::kSimulationCountRangeText));
    FilePlan plan;
    plan.board(context).device_list();
    const std::string base = ate::replay_base_name(fields.base_name);
    for (int i = 0; i < *count; ++i) plan.reads("the vector file", ate::replay_file_name(base, i));
    if (const auto stop = check_file_plan(context, with_records(plan, context))) return *stop;
    FileRunRecord record(context, "ate replay", ate::replay_file_name(base, 0));
    if (const auto refused = record.refusal()) return *refused;
    std::vector<production::RowOutcome> rows = vector_file_rows(base, *count);
    const OutputMode mode(context);
    shell::SimulationResult result;
    std::int64_t board_ms = 0;
    const auto end = [&](ConsoleShell* shell, int status) {
        if (!mode.json())
            mode.results() << "\nate replay: " << result.files_played << " file(s) played, " << result.files_failed
                           << " failed, " << result.vectors
                           << " clocked vector(s) applied: " << (result.successful ? "successful" : "failed") << "\n";
        const bool simulated = shell && shell->simulated();
        if (shell) status = shell->finish(status);
        mark_rows(rows, result.files);
        status = record.end(status, {.text = std::to_string(result.files_played) + " file(s) played, " +
                                             std::to_string(result.files_failed) + " failed, " +
                                             std::to_string(result.vectors) + " clocked vector(s) applied",
                                     .board_ms = board_ms,
                                     .rows = std::move(rows)});
        if (mode.json())
            write_json(mode, {{"ok", status == kExitOk},
                              {"base", fields.base_name},
                              {"started", result.started},
                              {"files_played", result.files_played},
                              {"files_failed", result.files_failed},
                              {"vectors", result.vectors},
                              {"simulated_board", simulated}});
        return status;
    };
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return end(nullptr, status);
    shell->changes_devices();  // the vectors drive the devices' pins as a tester would: they may program
    shell::SimulationOptions options;
    const std::uint32_t started_ms = shell->clock().now_ms();
    result = shell::run_simulation_ok(shell->session(), options, fields);
    // OK with no port assigned only assigns one; the person presses OK again.
    if (!result.started && shell->session().port_selected())
        result = shell::run_simulation_ok(shell->session(), options, fields);
    if (!result.started) {
        // Said as op and stream run say it: a cable without board power is not a missing cable.
        Engine& engine = shell->session().engine();
        const bool cable = engine.any_port_has_cable();
        if (cable)
            if (const auto text = engine_result_text(result::kNoPower, 0, nullptr, 1))
                engine.messages().show_message(*text);
        context.err << "torvex-cli: ate replay: the replay did not start ("
                    << (cable ? "the board power is off" : "no port with the cable") << ")\n";
        if (mode.json()) return end(shell.get(), kExitFailed);
        return shell->finish(kExitFailed);
    }
    board_ms = shell->clock().now_ms() - started_ms;
    return end(shell.get(), result.successful ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli

// Simulate ATE Testing: the dialog's check and OK, on the replay of ate/.
#include "shell/commands/ate_simulation.h"

#include <cctype>
#include <charconv>

#include "ate/replay.h"
#include "engine/stop_request.h"

namespace torvex::shell {

// Checks the dialog's file count, keeps the accepted values and replays the files through the
// session's engine, with callbacks for progress and stopping. The count is text in the fields and
// a number in the kept options, so it is converted on opening and parsed again on OK. A refused
// count ends the run before anything is kept.
std::optional<int> simulation_file_count(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // from_chars does not accept a plus sign, so one is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digits must use up the whole trimmed text: " +12 " gives 12, while "12a" and a lone "+"
    // give nothing.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < 0 || value > kMaxSimulationFiles) return std::nullopt;
    return value;
}

SimulationFields simulation_fields(const SimulationOptions& options) {
    return {options.file_type, options.base_name, std::to_string(options.file_count)};
}

SimulationResult run_simulation_ok(ShellSession& session, SimulationOptions& options, const SimulationFields& fields) {
    UserInterface& ui = session.ui();
    session.clear_stop();
    WaitCursor wait(ui);
    SimulationResult outcome;
    const std::optional<int> count = simulation_file_count(fields.file_count);
    if (!count) {
        ui.message_box(kSimulationCountRangeText, kSimulationDialogTitle, BoxIcon::warning, BoxButtons::ok);
        return outcome;
    }
    options = {fields.file_type, ate::replay_base_name(fields.base_name), *count};
    ate::ReplayRequest request{
        .base_name = options.base_name,
        .files = options.file_count,
        .progress = {},
        .stop = [&session] { return session.stop_requested(); },
        // A signal is reported by the program that caught it; a person's Stop is said here, where the
        // run stopped.
        .on_stopped =
            [&session] {
                if (!torvex::stop_requested()) session.show_message(kStoppedByUserText);
            }};
    // One report for the whole replay: the file is the step, its lines the count within it. The last file's
    // lines are kept, so that a replay that played every file ends at its last line.
    std::string last_what;
    int last_lines = 0;
    request.progress = [&](int file, int files, std::string_view name, std::uint32_t line, std::uint32_t lines) {
        if (file >= files) return;  // the end is reported below, once the outcome is known
        if (lines == 0) {           // the file is being read: the files are the measure for now
            ui.progress(std::string(name) + ": file", file, files);
            return;
        }
        last_what =
            std::string(name) + " (file " + std::to_string(file + 1) + " of " + std::to_string(files) + "), line";
        last_lines = static_cast<int>(lines);
        ui.progress_in_step(file, files, last_what, static_cast<int>(line), last_lines);
    };
    const ate::ReplayOutcome replay = ate::run_ate_replay(session.engine(), request);
    const int files = options.file_count;
    if (replay.started && !replay.stopped && replay.files_played == files && last_lines > 0) {
        ui.progress_in_step(files - 1, files, last_what, last_lines - 1, last_lines);  // the last line played
        ui.progress_in_step(files - 1, files, last_what, last_lines, last_lines);
    } else {
        ui.progress("line", 0, 0);  // ends the report
    }
    outcome.close_dialog = replay.started;
    outcome.started = replay.started;
    outcome.successful = replay.successful;
    outcome.stopped = replay.stopped;
    if (replay.stopped) session.engine_call(0, EngineOp::release);
    outcome.files_played = replay.files_played;
    outcome.files_failed = replay.files_failed;
    outcome.vectors = replay.vectors;
    outcome.files = replay.files;
    return outcome;
}

}  // namespace torvex::shell

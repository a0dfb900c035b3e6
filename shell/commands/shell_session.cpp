// The session's message routing, engine calls, grid bookkeeping and the status rules.
#include "shell/commands/shell_session.h"

#include <cstdio>

#include "engine/result_text.h"
#include "shell/commands/setup_rows.h"

namespace torvex::shell {

ShellSession::ShellSession(const DeviceList& devices, Engine& engine, UserInterface& ui)
    : engine_(engine), ui_(ui), setup_(devices) {
    engine_.set_message_sink(this);
    engine_.set_progress_sink(&progress_);
}

ShellSession::~ShellSession() {
    engine_.set_message_sink(nullptr);
    engine_.set_progress_sink(nullptr);
}

std::string_view shown_text(std::string_view text) {
    if (text.starts_with(">:")) text.remove_prefix(2);
    return text;
}

void ShellSession::show_message(std::string_view text) {
    if (text.empty()) return;
    ui_.show_message(shown_text(text));
    log_.append(text);
}

// log_failed_ starts afresh here, so a failure to open or close stays readable until the next
// open_log.
void ShellSession::open_log() {
    log_failed_ = false;
    if (log_.open(log_path)) return;
    log_failed_ = true;
    show_message("\r\nError in opening log file " + std::string(kLogFileName) + ".");
    show_message("\r\nNo message is written to the log file.\r\n");
}

void ShellSession::close_log() {
    if (!log_.is_open()) return;
    if (log_.close()) return;
    log_failed_ = true;
    show_message("\r\nError writing log file " + std::string(kLogFileName) + ".\r\n");
}

void ShellSession::show_result(EngineResult code, int row) {
    const SetupRows rows(setup_);
    show_engine_result(engine_, code, static_cast<std::int16_t>(row), &rows);
    if (!result_note) return;
    if (const std::string note = result_note(code, row); !note.empty()) show_message(note);
}

EngineResult ShellSession::engine_call(int position, EngineOp op, std::optional<std::string_view> file,
                                       std::span<char> ues_text) {
    return engine_.run_operation(static_cast<std::int16_t>(position), op, file, ues_text);
}

std::string ShellSession::engine_file(int row) const {
    if (const auto copy = engine_files_.find(row); copy != engine_files_.end()) return copy->second;
    const ConfigRow* entry = setup_.row_at(row);
    return entry ? setup_.file_path(*entry) : std::string();
}

void ShellSession::open_grid(std::string_view title) {
    ui_.grid_opened(title);
}

void ShellSession::close_grid() {
    // Read before the mode is reset: without a setup, this is the one sign that a grid window is
    // open and the interface must be told.
    const bool stream_form = grid_mode_ == GridMode::loaded_stream;
    grid_mode_ = GridMode::normal;
    if (!setup_.exists) {
        // The form Load ISP File opens has no setup behind it, but is a grid window all the same.
        if (stream_form) ui_.grid_closed();
        return;
    }
    setup_.close();
    ui_.grid_closed();
}

std::string status_text(int result_flag, int operation, std::uint32_t checksum, StatusRows rows) {
    switch (operation) {
        case static_cast<int>(OperationCode::program_and_verify):
        case static_cast<int>(OperationCode::verify): return std::string(result_flag == 0 ? kStatusPass : kStatusFail);
        case static_cast<int>(OperationCode::read_and_save):
        case static_cast<int>(OperationCode::erase): return std::string(result_flag == 0 ? kStatusDone : kStatusFail);
        case static_cast<int>(OperationCode::checksum): {
            if (rows == StatusRows::all) return std::string(kStatusNotApplicable);
            char text[8];
            std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(checksum & 0xFFFFu));
            return text;
        }
        case static_cast<int>(OperationCode::no_operation): return std::string(kStatusNotApplicable);
        default: return std::string(kStatusCleared);
    }
}

void ShellSession::set_row_status(int row, int result_flag, int operation) {
    setup_.set_status(row, status_text(result_flag, operation, engine_.context().checksum, StatusRows::one));
    ui_.status_changed(row);
}

void ShellSession::set_all_statuses(int result_flag, int operation) {
    const std::string text = status_text(result_flag, operation, engine_.context().checksum, StatusRows::all);
    // Rows count from 1, so the last index equals row_count(); an empty setup gets no call.
    for (int k = 1; k <= setup_.row_count(); ++k) {
        setup_.set_status(k, text);
        ui_.status_changed(k);
    }
}

}  // namespace torvex::shell

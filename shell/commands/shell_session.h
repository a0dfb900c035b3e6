// What the main window owns for the commands: the configuration setup and its grid, the engine it works
// through, the log, the flags of Check and Run, and the private working directory of "tmp.dld". Every
// text of the commands and of the engine goes through show_message: to the messages window and, while
// the log is open, to the log. The engine's row reports go to the interface's array progress.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/message_sink.h"
#include "engine/stop_request.h"
#include "shell/commands/interface_progress.h"
#include "shell/commands/operation_log.h"
#include "shell/commands/user_interface.h"
#include "shell/commands/working_directory.h"
#include "shell/model/configuration_setup.h"

namespace torvex::shell {

inline constexpr int kClearStatus = -1;

// Written when a person stops Check or Run between two rows; the rows not reached keep a cleared status.
inline constexpr std::string_view kStoppedByUserText =
    "\r\n\tStopped at the user's request; the board is released.\r\n";

// How the grid shows the setup: normal, or the loaded-stream form Load ISP File opens (no headings, no
// rows, no scroll bar).
enum class GridMode { normal, loaded_stream };

// The text the messages window shows for a text given to show_message: without a leading ">:".
std::string_view shown_text(std::string_view text);

class ShellSession final : public MessageSink {
public:
    // `devices`, `engine` and `ui` must outlive the session, which becomes the engine's message sink
    // and gives it its progress sink.
    ShellSession(const DeviceList& devices, Engine& engine, UserInterface& ui);
    ~ShellSession() override;
    ShellSession(const ShellSession&) = delete;
    ShellSession& operator=(const ShellSession&) = delete;

    // The window gets the shown text, the open log the whole text.
    void show_message(std::string_view text) override;

    Engine& engine() { return engine_; }
    UserInterface& ui() { return ui_; }
    ConfigurationSetup& setup() { return setup_; }
    const ConfigurationSetup& setup() const { return setup_; }
    const DeviceList& devices() const { return setup_.devices(); }
    OperationLog& log() { return log_; }
    // Starts the log at log_path; when it cannot be created, says so and the command runs without it.
    void open_log();
    void close_log();
    // The last command's log could not be created or written: a front end must not report it as done.
    bool log_failed() const { return log_failed_; }

    // show_engine_result with the setup's rows quoted.
    void show_result(EngineResult code, int row);
    // A line a front end adds under a result's text where it knows the cause (row 0: the whole chain);
    // empty for none. Unset in the desktop program, which shows the texts alone.
    std::function<std::string(EngineResult code, int row)> result_note;
    // dl_win_down on the selected port.
    EngineResult engine_call(int position, EngineOp op, std::optional<std::string_view> file = std::nullopt,
                             std::span<char> ues_text = {});
    bool port_selected() const { return engine_.context().lpt_number != 0; }

    // The fuse file Run's Program & Verify and Verify of row k give the engine: the setup's, unless a
    // copy was named for the row (a serial in its UES), which the engine then reads in its place.
    std::string engine_file(int row) const;
    void read_row_from(int row, std::string file) { engine_files_[row] = std::move(file); }
    // Every row read from the setup's own files again (the copies are gone).
    void read_rows_from_setup() { engine_files_.clear(); }

    // The grid is open exactly while a setup exists; these keep the two together.
    bool grid_open() const { return setup_.exists; }
    void open_grid(std::string_view title);
    // Closes the setup with its grid; the grid mode returns to normal.
    void close_grid();
    GridMode grid_mode() const { return grid_mode_; }
    void set_grid_mode(GridMode mode) { grid_mode_ = mode; }

    // A person's request to stop a long command: honoured between rows, the board then released.
    void request_stop() { stop_requested_ = true; }
    // Also true once SIGINT or SIGTERM asked the program to stop (engine/stop_request.h).
    bool stop_requested() const { return stop_requested_ || torvex::stop_requested(); }
    // Called as a command starts, so an old request does not stop it.
    void clear_stop() { stop_requested_ = false; }

    // Status of row k (1-based) or of every row, by the status rules; the grid is told. `operation` is
    // an OperationCode number, or kClearStatus.
    void set_row_status(int row, int result_flag, int operation);
    void set_all_statuses(int result_flag, int operation);
    void set_row_status(int row, int result_flag, OperationCode operation) {
        set_row_status(row, result_flag, static_cast<int>(operation));
    }
    void set_all_statuses(int result_flag, OperationCode operation) {
        set_all_statuses(result_flag, static_cast<int>(operation));
    }
    void clear_all_statuses() { set_all_statuses(-1, kClearStatus); }
    // Every row "FAIL": how a failure of a whole command is shown.
    void fail_all_rows() { set_all_statuses(-1, OperationCode::program_and_verify); }

    // Where "tmp.dld" lives (a private per-user directory made at start-up).
    std::filesystem::path working_file() const { return working_directory_.file("tmp.dld"); }
    WorkingDirectory& working_directory() { return working_directory_; }

    bool check_passed = false;                     // the last Check Configuration Setup was successful
    bool suppress_status = false;                  // Check leaves the rows' results to its caller
    bool stream_stale = true;                      // the chain-wide stream must be rebuilt before it is used
    std::filesystem::path log_path{kLogFileName};  // relative: the current directory

private:
    Engine& engine_;
    UserInterface& ui_;
    InterfaceProgress progress_{ui_};
    ConfigurationSetup setup_;
    OperationLog log_;
    WorkingDirectory working_directory_;
    GridMode grid_mode_ = GridMode::normal;
    std::map<int, std::string> engine_files_;
    bool stop_requested_ = false;
    bool log_failed_ = false;
};

// Whether a status is set on one row or on every row at once (a checksum is shown only on one row).
enum class StatusRows { one, all };

// The status text a row takes for a result flag (0 = success) and an operation (an OperationCode number;
// any other value clears); `checksum` is the engine's last checksum, shown by a Checksum row set alone.
std::string status_text(int result_flag, int operation, std::uint32_t checksum, StatusRows rows);

}  // namespace torvex::shell

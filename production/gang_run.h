// Several boards at once for the desktop program: the setup's Run Operation on each port in a worker of its
// own (its own engine, session, log downld-PORT.log and record), one board's failure never stopping the
// others, serials handed out by the database's transactions and their range checked for every port before
// any board is clocked. The ports are opened by the caller (the program's own way to reach a board); what a
// worker says is kept for its board, never shown while the workers run.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "production/line_settings.h"
#include "production/run_record.h"
#include "shell/model/device_list.h"

namespace torvex::production {

// A board as its worker reaches it.
class GangPort {
public:
    virtual ~GangPort() = default;
    virtual Engine& engine() = 0;
    virtual std::uint32_t board_ms() = 0;
    // The board saved (a simulated one written back): the problems, one line each; empty when all is well.
    virtual std::vector<std::string> finish() = 0;
};

// Opens `port` (a --port spec); the error says why it cannot be.
using GangPortOpener = std::function<std::expected<std::unique_ptr<GangPort>, std::string>(const std::string& port)>;

struct GangRequest {
    std::string setup;               // the setup file every board runs
    std::vector<std::string> ports;  // one board each
    std::filesystem::path database;  // the records (empty: none; serials are then refused)
    LineSettings line = {};          // serials, barcode, operator
    const shell::DeviceList* devices = nullptr;
    std::filesystem::path log_folder = {};  // where each board's downld-PORT.log goes (empty: here)
};

struct GangBoardResult {
    std::string port;
    bool ok = false;
    std::optional<std::int64_t> serial = {};
    std::vector<RowOutcome> rows = {};  // the setup's rows as the run left them
    std::string messages = {};          // what the board's session said
    std::string problem = {};           // why it did not pass, in a line (empty when it passed)
};

struct GangResult {
    std::string refused = {};  // why no board was started (empty when they were)
    std::vector<GangBoardResult> boards = {};
    bool ok() const;
};

// Every port's run at once; returns when all are done.
GangResult run_gang(const GangRequest& request, const GangPortOpener& open_port);

// The name of a port in a log file's name: "downld-LPT1.log", "downld-sim_boards_a.board.log".
std::filesystem::path gang_log_name(const std::string& port);

}  // namespace torvex::production

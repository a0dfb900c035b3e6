// Run Operation's production record in the desktop program, whose session outlives its runs: the serial
// (the board's own, read from its UES, or the line's next, reserved) and the start written before the first
// clock (a database that cannot be written stops the run, said in a box: once asked for, the record is not
// optional), the outcome once the board has been saved, and the session then reading the setup's own files
// again. The database and the port's name come from the program's options (--db, --no-record, --port),
// never from a board or a setup.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "production/line_settings.h"
#include "production/recorded_run.h"
#include "shell/commands/shell_session.h"

namespace torvex::production {

struct RecordOptions {
    std::filesystem::path database;                // empty: the runs are not recorded
    std::string port;                              // as the record names it
    std::function<std::uint32_t()> board_ms = {};  // the board's clock (ms), for the record's board time
};

class SessionRunRecord {
public:
    // The start record of a Run Operation on `session`'s setup with the line's settings. Null when nothing is
    // to be recorded (`refused` false) or when the run must not start (`refused` true, said in a box).
    static std::unique_ptr<SessionRunRecord> begin(shell::ShellSession& session, const RecordOptions& options,
                                                   const LineSettings& line, bool& refused);
    ~SessionRunRecord();

    // The outcome, once the board has been saved; a record that cannot be written is said. The session
    // reads the setup's own files from then on.
    void end(shell::ShellSession& session, bool ok);

    const std::optional<std::int64_t>& serial() const { return run_.serial(); }

private:
    SessionRunRecord(std::unique_ptr<ProductionDatabase> db, RunStart start, std::function<std::uint32_t()> clock);

    std::unique_ptr<ProductionDatabase> db_;
    RecordedRun run_;
    std::function<std::uint32_t()> clock_;
    std::uint32_t started_ms_ = 0;
};

}  // namespace torvex::production

// Run Operation's production record in the desktop program: the start written before the first clock (a
// database that cannot be written stops the run, said in a box: once asked for, the record is not
// optional), the outcome once the board has been saved. The database and the port's name come from the
// program's options (--db, --no-record, --port), never from a board or a setup.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "production/recorded_run.h"
#include "shell/commands/shell_session.h"

namespace torvex::shell::gui {

struct RecordOptions {
    std::filesystem::path database;                // empty: the runs are not recorded
    std::string port;                              // as the record names it
    std::function<std::uint32_t()> board_ms = {};  // the board's clock (ms), for the record's board time
};

class DesktopRunRecord {
public:
    // The start record of a Run Operation on `session`'s setup. Null when nothing is to be recorded
    // (`refused` false) or when the run must not start (`refused` true, said in a box).
    static std::unique_ptr<DesktopRunRecord> begin(ShellSession& session, const RecordOptions& options, bool& refused);
    ~DesktopRunRecord();

    // The outcome, once the board has been saved; a record that cannot be written is said.
    void end(ShellSession& session, bool ok);

private:
    DesktopRunRecord(std::unique_ptr<production::ProductionDatabase> db, production::RunStart start,
                     std::function<std::uint32_t()> clock);

    std::unique_ptr<production::ProductionDatabase> db_;
    production::RecordedRun run_;
    std::function<std::uint32_t()> clock_;
    std::uint32_t started_ms_ = 0;
};

}  // namespace torvex::shell::gui

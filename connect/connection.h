// Reaching the board, for torvex and torvex-cli alike: the port a setting chooses (connect/port_choice.h),
// the backend opened on it, an Engine driving it, the engine's trace file, and the end of a run (a
// simulated board saved back, the trace file put in place). A simulated board is announced by notice().
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connect/port_choice.h"
#include "engine/engine.h"

namespace torvex::connect {

struct ConnectOptions {
    std::optional<std::string> port = {};                      // --port SPEC
    std::optional<std::string> environment = {};               // TORVEX_PORT as the program found it
    std::vector<std::filesystem::path> demo_boards = {};       // demo_board_candidates(the program's path)
    std::optional<std::string> cable = {};                     // --cable FILE or the name of a shipped cable
    std::vector<std::filesystem::path> cable_folders = {};     // cable_folder_candidates(the program's path)
    std::optional<std::filesystem::path> trace_file = {};      // the engine's diagnostic trace, when asked for
    std::function<void(const std::string&)> diagnostics = {};  // the ppdev port's access problems, as they arise
    // A board file another program has locked: waited for (saying so through `diagnostics`), or refused.
    bool wait_for_board = true;
};

enum class ConnectErrorKind {
    bad_port_spec,  // the option or TORVEX_PORT is malformed: a usage error, nothing was opened
    no_demo_board,  // no port given and no demo board found
    cable_file,     // the --cable file is missing or wrong: nothing was opened
    backend,        // the board file or the port cannot be opened
    trace_file,     // the trace file cannot be created
};

struct ConnectError {
    ConnectErrorKind kind;
    std::string text;  // one line, without the program's name
};

class Connection {
public:
    static std::expected<std::unique_ptr<Connection>, ConnectError> open(const ConnectOptions& options);
    // Without finish(): the engine stops tracing, the board file and an older trace file stay as they were.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Messages and progress go nowhere until the caller gives the engine its sinks.
    Engine& engine() { return *engine_; }
    // The board's millisecond clock the engine times its waits with (a simulated board's own time).
    Clock& clock();
    const PortChoice& choice() const { return choice_; }
    bool simulated() const;
    // e.g. "simulated board examples/boards/demo.board", "ppdev /dev/parport0..2 as LPT1..3"
    std::string description() const;
    // What the program says before it works on a simulated board, so it is never taken for hardware:
    // "using a simulated board (FILE), not real hardware", the demo board marked as not saved. Empty for
    // real hardware.
    std::string notice() const;
    // The same, short enough for a title bar: "simulated board (demo.board)" (the board file's name
    // without its folder); empty for real hardware.
    std::string title_notice() const;

    // For a command that failed on an FTDI adapter whose cable has no ispEN line: that an ISP chain needs
    // one, naming the cable file (the scan's words alone cannot tell a missing line from a dead chain).
    // Empty for any other port or cable.
    std::string cable_note() const;

    // Writes a simulated board's state back to its file (through a temporary file renamed over it), so
    // the next command sees what this one did. Nothing for hardware or the demo board.
    std::expected<void, std::string> save_back();
    // The end of a run: save_back() and the trace file put in place (the engine traces no more). One line
    // per problem; empty when everything was written. Further calls do nothing.
    std::vector<std::string> finish();

private:
    struct Parts;
    explicit Connection(std::unique_ptr<Parts> parts, PortChoice choice);

    std::unique_ptr<Parts> parts_;
    PortChoice choice_;
    Engine* engine_ = nullptr;
};

}  // namespace torvex::connect

// Choosing and opening the port backend from one setting: "sim:BOARDFILE", "ppdev[:DEVICE]" or "direct",
// given as an option, else in TORVEX_PORT, else the demo board. A simulated board is always reported as
// such (PortBackend::simulated) so that no one mistakes it for hardware.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/port_io.h"

namespace torvex {

enum class PortKind { sim, ppdev, direct };

struct PortChoice {
    PortKind kind = PortKind::sim;
    std::string argument;  // the board file (sim), the device node (ppdev, may be empty)
    // sim: write the board back to its file at the end. Off for the demo board the program falls back on,
    // which belongs to the installation (it may be read-only, and is shared by every user).
    bool save_back = true;
    bool operator==(const PortChoice&) const = default;
};

// Reads one --port (or TORVEX_PORT) value; the error says what is wrong with it.
std::expected<PortChoice, std::string> parse_port_spec(std::string_view spec);

// The option if given, else the environment's value if set and not empty, else the first demo board of
// `demo_boards` that exists (error when none does), which is then not saved back. A malformed option or environment value is an error
// naming where it came from.
std::expected<PortChoice, std::string> resolve_port_choice(const std::optional<std::string>& option,
                                                           const char* environment,
                                                           const std::vector<std::filesystem::path>& demo_boards);

// Where the demo board may be, for a program at `executable`: beside the source tree the program was built
// in, an installed share folder, then the source tree this was compiled from.
std::vector<std::filesystem::path> demo_board_candidates(const std::filesystem::path& executable);

class PortBackend {
public:
    virtual ~PortBackend() = default;
    virtual PortIo& port() = 0;
    virtual Clock& clock() = 0;
    virtual bool simulated() const = 0;
    // e.g. "simulated board examples/boards/demo.board", "ppdev /dev/parport0..2 as LPT1..3"
    virtual std::string description() const = 0;
    // The end of a run: a simulated board is saved back to its file (so the next command sees what this
    // one programmed). Errors are reported, never passed as success.
    virtual std::expected<void, std::string> finish() { return {}; }
};

// Opens the backend; `diagnostics` receives the ppdev backend's access problems (missing node, no
// permission) when a port is first used. A board file that cannot be read gives "FILE:LINE: REASON".
std::expected<std::unique_ptr<PortBackend>, std::string> open_port(const PortChoice& choice,
                                                                   std::function<void(const std::string&)> diagnostics);

}  // namespace torvex

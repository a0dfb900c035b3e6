// The backend factory: reading a --port value, the fallback order, and the three backends behind one interface.
#include "port/port_factory.h"

#include "port/direct_port.h"
#include "port/ppdev_port.h"
#include "port/quoted_text.h"
#include "port/steady_clock.h"
#include "sim/simulated_board.h"

namespace torvex {

namespace {

// Turns a port setting into an open backend in two stages. resolve_port_choice picks the source
// (option, environment, then the first demo board found) and has parse_port_spec turn a given text
// into a PortChoice; open_port then builds the matching PortBackend. The caller works through that
// backend's port() and clock() and ends the run with finish(), which matters for a simulated board
// that is to be saved. Failures travel back as message texts in std::expected.
constexpr std::string_view kSimPrefix = "sim:";
constexpr std::string_view kPpdev = "ppdev";
constexpr std::string_view kDirect = "direct";
constexpr std::string_view kSpecForms = "expected sim:BOARDFILE, ppdev[:DEVICE] or direct";
constexpr const char* kDemoBoard = "examples/boards/demo.board";

// The board serves as both port and clock, so waits made through clock() advance the time of the
// same object that port() drives. The backend owns the board, and the references it hands out end
// with it.
class SimBackend final : public PortBackend {
public:
    SimBackend(std::unique_ptr<sim::SimulatedBoard> board, std::filesystem::path file, bool save_back)
        : board_(std::move(board)), file_(std::move(file)), save_back_(save_back) {}
    PortIo& port() override { return *board_; }
    Clock& clock() override { return *board_; }
    bool simulated() const override { return true; }
    std::string description() const override { return "simulated board " + file_.string(); }
    std::expected<void, std::string> finish() override {
        if (!save_back_) return {};
        return sim::save_board_file(*board_, file_);
    }

private:
    std::unique_ptr<sim::SimulatedBoard> board_;
    std::filesystem::path file_;
    bool save_back_;
};

// Pairs a real port with the steady clock. It keeps the inherited finish(), which has nothing to
// save and returns success.
class HardwareBackend final : public PortBackend {
public:
    HardwareBackend(std::unique_ptr<PortIo> port, std::string description)
        : port_(std::move(port)), description_(std::move(description)) {}
    PortIo& port() override { return *port_; }
    Clock& clock() override { return clock_; }
    bool simulated() const override { return false; }
    std::string description() const override { return description_; }

private:
    std::unique_ptr<PortIo> port_;
    SteadyClock clock_;
    std::string description_;
};

}  // namespace

std::expected<PortChoice, std::string> parse_port_spec(std::string_view spec) {
    const std::string quoted = quoted_text(spec);
    if (spec.starts_with(kSimPrefix)) {
        const std::string_view file = spec.substr(kSimPrefix.size());
        if (file.empty()) return std::unexpected("port " + quoted + " names no board file; " + std::string(kSpecForms));
        return PortChoice{PortKind::sim, std::string(file)};
    }
    if (spec == kPpdev) return PortChoice{PortKind::ppdev, {}};
    // The colon must follow directly: "ppdev:/dev/parport1" gives the argument "/dev/parport1",
    // while "ppdevX" falls through to the unknown-port error.
    if (spec.starts_with(kPpdev) && spec.size() > kPpdev.size() && spec[kPpdev.size()] == ':') {
        const std::string_view device = spec.substr(kPpdev.size() + 1);
        if (device.empty()) return std::unexpected("port " + quoted + " names no device; " + std::string(kSpecForms));
        return PortChoice{PortKind::ppdev, std::string(device)};
    }
    if (spec == kDirect) return PortChoice{PortKind::direct, {}};
    return std::unexpected("unknown port " + quoted + "; " + std::string(kSpecForms));
}

std::expected<PortChoice, std::string> resolve_port_choice(const std::optional<std::string>& option,
                                                           const char* environment,
                                                           const std::vector<std::filesystem::path>& demo_boards) {
    // A given option decides alone: if it is malformed its error is returned, and neither the
    // environment nor a demo board is tried.
    if (option) return parse_port_spec(*option);
    if (environment && *environment) {
        auto choice = parse_port_spec(environment);
        if (!choice) return std::unexpected("TORVEX_PORT: " + choice.error());
        return choice;
    }
    for (const auto& board : demo_boards) {
        std::error_code ec;
        // The error_code overload does not throw on a file system error, so a candidate that
        // cannot be examined counts as absent. The final false turns save_back off.
        if (std::filesystem::is_regular_file(board, ec)) return PortChoice{PortKind::sim, board.string(), false};
    }
    return std::unexpected(std::string("no port given (--port or TORVEX_PORT) and no demo board found (") + kDemoBoard +
                           ")");
}

std::vector<std::filesystem::path> demo_board_candidates(const std::filesystem::path& executable) {
    std::vector<std::filesystem::path> out;
    std::filesystem::path dir = executable.parent_path();
    // A build tree inside the checkout (build/<name>/cli/torvex-cli): walk up to the checkout.
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
        // For /src/build/x/cli/torvex-cli the four passes try /src/build/x/cli, /src/build/x,
        // /src/build and /src, so a deeper build tree needs a higher limit.
        out.push_back(dir / kDemoBoard);
        // A root directory is its own parent; without this stop the same candidate would be added
        // again.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    // For /usr/bin/torvex-cli this is /usr/share/torvex followed by the demo board's relative
    // path.
    out.push_back(executable.parent_path().parent_path() / "share/torvex" / kDemoBoard);
#ifdef TORVEX_SOURCE_DIR
    out.push_back(std::filesystem::path(TORVEX_SOURCE_DIR) / kDemoBoard);
#endif
    return out;
}

std::expected<std::unique_ptr<PortBackend>, std::string> open_port(
    const PortChoice& choice, std::function<void(const std::string&)> diagnostics) {
    switch (choice.kind) {
        case PortKind::sim: {
            auto board = sim::load_board_file(choice.argument);
            if (!board) return std::unexpected(board.error().text());
            return std::make_unique<SimBackend>(std::move(*board), choice.argument, choice.save_back);
        }
        case PortKind::ppdev: {
            std::optional<std::string> device;
            // An empty argument becomes nullopt, which makes PpdevPort use its three default nodes
            // instead of one named device.
            if (!choice.argument.empty()) device = choice.argument;
            // This succeeds even when no device is usable: nodes are opened on first access, so
            // the callback is moved into the port to be called then.
            auto port = std::make_unique<PpdevPort>(device, std::move(diagnostics));
            const std::string description =
                device ? "ppdev " + *device + " as LPT1" : std::string("ppdev /dev/parport0..2 as LPT1..3");
            return std::make_unique<HardwareBackend>(std::move(port), description);
        }
        case PortKind::direct: {
            // Unlike ppdev, access is requested here, so missing rights fail the opening itself.
            auto port = open_direct_port();
            if (!port) return std::unexpected(port.error());
            return std::make_unique<HardwareBackend>(std::move(*port), "direct port I/O at 0x378, 0x278, 0x3BC");
        }
    }
    // Reached only by a kind outside the enumerators, since each case above returns.
    return std::unexpected(std::string("unknown port kind"));
}

}  // namespace torvex

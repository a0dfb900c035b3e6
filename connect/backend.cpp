// The backends behind one interface: a simulated board from its file (directly, or through a simulated
// FT232H), ppdev, direct port I/O, and the network and USB cables (connect/network_backend.cpp,
// connect/ftdi_backend.cpp).
#include "connect/internal/backend.h"

#include "connect/internal/ftdi_backend.h"
#include "connect/internal/network_backend.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include "engine/stop_request.h"
#include "port/direct_port.h"
#include "port/ppdev_port.h"
#include "port/steady_clock.h"
#include "sim/board_file.h"
#include "sim/simulated_board.h"

namespace torvex::connect {

namespace {

// The board's file as it was read, so that a command that changed nothing does not write it.
std::string board_text(const sim::SimulatedBoard& board) {
    std::ostringstream text;
    sim::write_board_description(text, board.description());
    return text.str();
}

class SimBackend final : public Backend {
public:
    SimBackend(std::unique_ptr<sim::SimulatedBoard> board, std::filesystem::path file, bool save_back,
               std::optional<files::FileLock> lock)
        : board_(std::move(board)),
          file_(std::move(file)),
          save_back_(save_back),
          lock_(std::move(lock)),
          read_text_(board_text(*board_)),
          cable_(std::make_unique<ImmediateCable>(*board_, *board_)),
          description_("simulated board " + file_.string()) {}
    Cable& cable() override { return *cable_; }
    Clock& clock() override { return *board_; }
    bool simulated() const override { return true; }
    std::string description() const override { return description_; }
    sim::SimulatedBoard& board() { return *board_; }
    // The board reached through another cable than its own port (a simulated adapter in front of it).
    void use_cable(std::unique_ptr<Cable> cable, std::string description) {
        cable_ = std::move(cable);
        description_ = std::move(description);
    }
    // Through a temporary file beside the board file, renamed over it once whole; not at all when the
    // board is as it was read (a scan, a verify), so a read-only command never writes the file.
    std::expected<void, std::string> save_back() override {
        if (!save_back_) return {};
        std::string text = board_text(*board_);
        if (text == read_text_) return {};
        // The lock moves to the saved file: a program that saves again later (the desktop program after
        // every command) still holds the board file it reads and writes.
        auto saved = sim::save_board_file(*board_, file_, lock_ ? &*lock_ : nullptr);
        if (saved) read_text_ = std::move(text);
        return saved;
    }

private:
    std::unique_ptr<sim::SimulatedBoard> board_;
    std::filesystem::path file_;
    bool save_back_;
    std::optional<files::FileLock> lock_;  // held from the reading to the end of the run
    std::string read_text_;
    std::unique_ptr<Cable> cable_;  // after the board it drives
    std::string description_;
};

class HardwareBackend final : public Backend {
public:
    HardwareBackend(std::unique_ptr<PortIo> port, std::string description)
        : port_(std::move(port)), description_(std::move(description)), cable_(*port_, clock_) {}
    Cable& cable() override { return cable_; }
    Clock& clock() override { return clock_; }
    bool simulated() const override { return false; }
    std::string description() const override { return description_; }

private:
    std::unique_ptr<PortIo> port_;
    SteadyClock clock_;
    std::string description_;
    ImmediateCable cable_;  // a parallel port executes every access at once
};

}  // namespace

std::expected<std::unique_ptr<Backend>, std::string> open_backend(const PortChoice& choice,
                                                                  std::function<void(const std::string&)> diagnostics,
                                                                  files::FileLock::Wait wait) {
    switch (choice.kind) {
        case PortKind::sim:
        case PortKind::ftdi_sim: {
            std::optional<files::FileLock> lock;
            if (choice.save_back) {
                auto locked = files::FileLock::acquire(choice.argument, wait, diagnostics,
                                                       [] { return torvex::stop_requested(); });
                std::error_code ec;
                // A file that is not there is said by the reading below, in the board file's own words.
                if (!locked && std::filesystem::exists(choice.argument, ec)) return std::unexpected(locked.error());
                if (locked) lock.emplace(std::move(*locked));
            }
            auto board = sim::load_board_file(choice.argument);
            if (!board) return std::unexpected(board.error().text());
            auto backend =
                std::make_unique<SimBackend>(std::move(*board), choice.argument, choice.save_back, std::move(lock));
            if (choice.kind == PortKind::ftdi_sim) {
                auto cable = open_simulated_ftdi(backend->board(), choice.cable.value_or(FtdiLayout{}));
                if (!cable) return std::unexpected(cable.error());
                backend->use_cable(std::move(*cable),
                                   "simulated FT232H in front of simulated board " + choice.argument);
            }
            return backend;
        }
        case PortKind::ppdev: {
            std::optional<std::string> device;
            if (!choice.argument.empty()) device = choice.argument;
            auto port = std::make_unique<PpdevPort>(device, std::move(diagnostics));
            const std::string description =
                device ? "ppdev " + *device + " as LPT1" : std::string("ppdev /dev/parport0..2 as LPT1..3");
            return std::make_unique<HardwareBackend>(std::move(port), description);
        }
        case PortKind::direct: {
            auto port = open_direct_port();
            if (!port) return std::unexpected(port.error());
            return std::make_unique<HardwareBackend>(std::move(*port), "direct port I/O at 0x378, 0x278, 0x3BC");
        }
        case PortKind::xvc:
        case PortKind::rbb: return open_network_backend(choice);
        case PortKind::ftdi: return open_ftdi_backend(choice);
    }
    return std::unexpected(std::string("unknown port kind"));
}

}  // namespace torvex::connect

// The desktop program's port: chosen by --port SPEC, else TORVEX_PORT, else the demo board (the same
// choice torvex-cli makes), opened once for the program's life; a simulated board is announced and saved
// back to its file after every command, so another program sees what this one programmed.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "port/port_factory.h"

namespace torvex::shell::gui {

class BoardConnection {
public:
    // The error says why the port cannot be had.
    static std::expected<std::unique_ptr<BoardConnection>, std::string> open(const std::optional<std::string>& option,
                                                                             const char* environment,
                                                                             const std::filesystem::path& executable);

    PortBackend& backend() { return *backend_; }
    bool simulated() const { return backend_->simulated(); }
    // "simulated board (examples/boards/demo.board, the built-in demo board, not saved)"; empty for
    // hardware.
    const std::string& simulated_notice() const { return notice_; }
    // Where the hardware backend's access problems go (the messages window).
    std::function<void(const std::string&)> diagnostics;
    // Saves a simulated board back; the error text when that failed.
    std::optional<std::string> save_back();

private:
    BoardConnection() = default;
    std::unique_ptr<PortBackend> backend_;
    std::string notice_;
};

}  // namespace torvex::shell::gui

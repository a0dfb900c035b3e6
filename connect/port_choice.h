// Which port a command drives, from one setting: "sim:BOARDFILE", "ppdev[:DEVICE]", "direct", a JTAG
// server on the network, "xvc:HOST:PORT" (XVC 1.0) or "rbb:HOST:PORT" (remote_bitbang), an FT232H /
// FT2232H on the USB, "ftdi[:VID:PID[:SERIAL]]", or "ftdi-sim:BOARDFILE", a simulated FT232H in front of
// a simulated board (for tests: the USB path without the chip), given as an option, else in TORVEX_PORT,
// else the demo board beside the program (which is never written back).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/ftdi_layout.h"

namespace torvex::connect {

enum class PortKind { sim, ppdev, direct, xvc, rbb, ftdi, ftdi_sim };

struct PortChoice {
    PortKind kind = PortKind::sim;
    // The board file (sim, ftdi_sim), the device node (ppdev, may be empty), the host (xvc, rbb), the
    // serial number (ftdi, may be empty).
    std::string argument;
    // sim: write the board back to its file at the end. Off for the demo board the program falls back on,
    // which belongs to the installation (it may be read-only, and is shared by every user).
    bool save_back = true;
    std::uint16_t tcp_port = 0;  // xvc, rbb
    // ftdi: the USB ids asked for; 0:0 takes the cable's own.
    std::uint16_t usb_vid = 0, usb_pid = 0;
    // The FTDI adapter's pins from --cable FILE, checked whole; none: the bare FT232H (FtdiLayout{}).
    std::optional<FtdiLayout> cable = {};
    bool operator==(const PortChoice&) const = default;
};

// Reads one --port (or TORVEX_PORT) value; the error says what is wrong with it.
std::expected<PortChoice, std::string> parse_port_spec(std::string_view spec);

enum class ChoiceErrorKind {
    bad_spec,       // the option or the environment's value is malformed: a usage error
    no_demo_board,  // nothing was given and no demo board exists
};

struct ChoiceError {
    ChoiceErrorKind kind;
    std::string text;
};

// The option if given, else the environment's value if set and not empty, else the first demo board of
// `demo_boards` that exists, which is then not saved back. A malformed environment value's error says
// it came from TORVEX_PORT.
std::expected<PortChoice, ChoiceError> resolve_port_choice(const std::optional<std::string>& option,
                                                           const std::optional<std::string>& environment,
                                                           const std::vector<std::filesystem::path>& demo_boards);

// Where the demo board may be, for a program at `executable`: beside the source tree the program was built
// in, an installed share folder, then the source tree this was compiled from.
std::vector<std::filesystem::path> demo_board_candidates(const std::filesystem::path& executable);

// Whether the choice drives a simulated board from its file (sim:, ftdi-sim:).
inline bool on_board_file(const PortChoice& choice) {
    return choice.kind == PortKind::sim || choice.kind == PortKind::ftdi_sim;
}

// The JEDEC files the board file of a simulated board names (its devices start from them): files every
// command on that board reads. Empty for any other port.
std::vector<std::filesystem::path> simulated_board_inputs(const PortChoice& choice);

}  // namespace torvex::connect

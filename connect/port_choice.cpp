// Reading a --port value and the fallback order: option, TORVEX_PORT, demo board.
#include "connect/port_choice.h"

#include "connect/internal/data_candidates.h"

#include "sim/board_file.h"
#include "text/quoted_text.h"

namespace torvex::connect {

namespace {

// Turns a port string into a PortChoice by its prefix, with separate parsers for the network and
// ftdi forms. Nothing is opened or connected here; a malformed value comes back as text that
// quotes it. resolve_port_choice decides which string is parsed and, with none given, takes the
// first existing file of a list such as demo_board_candidates builds. Once a choice is made,
// simulated_board_inputs tells which further files its board depends on.
constexpr std::string_view kSimPrefix = "sim:";
constexpr std::string_view kPpdev = "ppdev";
constexpr std::string_view kDirect = "direct";
constexpr std::string_view kFtdiSimPrefix = "ftdi-sim:";
constexpr std::string_view kFtdi = "ftdi";
constexpr std::string_view kSpecForms =
    "expected sim:BOARDFILE, ppdev[:DEVICE], direct, xvc:HOST:PORT, rbb:HOST:PORT or ftdi[:VID:PID[:SERIAL]]";

struct NetworkPrefix {
    std::string_view prefix;
    PortKind kind;
};
constexpr NetworkPrefix kNetworkPrefixes[] = {{"xvc:", PortKind::xvc}, {"rbb:", PortKind::rbb}};

// "HOST:PORT" after the prefix; an IPv6 address in brackets ("[::1]:2542").
std::expected<PortChoice, std::string> parse_network_spec(std::string_view spec, const NetworkPrefix& network) {
    const std::string quoted = quoted_text(spec);
    const std::string_view rest = spec.substr(network.prefix.size());
    // Split at the last colon, because an IPv6 address has colons of its own: "[::1]:2542" gives
    // the host "[::1]" and the digits "2542".
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::unexpected("port " + quoted + " names no HOST:PORT; " + std::string(kSpecForms));
    std::string host(rest.substr(0, colon));
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string_view digits = rest.substr(colon + 1);
    unsigned value = 0;
    for (const char c : digits) {
        // Stopping once the value has passed 65535 keeps it from overflowing on a long run of
        // digits: it can reach 655359 at most. "70000" ends as 70000 and fails the range check
        // below.
        if (c < '0' || c > '9' || value > 65535) break;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // The loop above stops silently at a bad character, so "25x" leaves 25 in value; this test is
    // what refuses it. Leading zeros pass as long as there are at most five digits.
    const bool numeric =
        !digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!numeric || value == 0 || value > 65535)
        return std::unexpected("port " + quoted + ": " + quoted_text(digits) + " is no TCP port (1 to 65535)");
    if (host.empty() || host.find_first_of(" \t/") != std::string::npos)
        return std::unexpected("port " + quoted + " names no host before the TCP port");
    PortChoice choice{network.kind, std::move(host)};
    choice.tcp_port = static_cast<std::uint16_t>(value);
    return choice;
}
constexpr const char* kDemoBoard = "examples/boards/demo.board";

// Four hexadecimal digits of a USB id.
std::optional<std::uint16_t> usb_id(std::string_view digits) {
    // With exactly four hexadecimal digits let through, stoul below cannot throw and its result
    // fits 16 bits. A "0x" prefix is refused, since x is not a digit.
    if (digits.size() != 4 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return std::nullopt;
    return static_cast<std::uint16_t>(std::stoul(std::string(digits), nullptr, 16));
}

// "ftdi", "ftdi:VID:PID" or "ftdi:VID:PID:SERIAL".
std::expected<PortChoice, std::string> parse_ftdi_spec(std::string_view spec) {
    PortChoice choice{PortKind::ftdi, {}};
    if (spec == kFtdi) return choice;
    const std::string quoted = quoted_text(spec);
    // Skips "ftdi" and its colon. The caller must have checked that the colon is there, which
    // parse_port_spec does.
    const std::string_view rest = spec.substr(kFtdi.size() + 1);
    const std::size_t colon = rest.find(':');
    // Without a first colon, second is npos too, so the serial part below is skipped.
    const std::size_t second = colon == std::string_view::npos ? colon : rest.find(':', colon + 1);
    const auto vid = usb_id(rest.substr(0, colon));
    // For "0403:6014:AB", colon is 4 and second is 9, so the PID is the four characters from 5.
    // When second is npos the count comes out huge, and substr cuts it at the end of the text.
    const auto pid =
        colon == std::string_view::npos ? std::nullopt : usb_id(rest.substr(colon + 1, second - colon - 1));
    if (!vid || !pid)
        return std::unexpected("port " + quoted + " names no USB VID:PID (four hexadecimal digits each, as 0403:6014)");
    choice.usb_vid = *vid;
    choice.usb_pid = *pid;
    if (second != std::string_view::npos) {
        // Everything after the second colon is the serial number, further colons included.
        choice.argument = std::string(rest.substr(second + 1));
        if (choice.argument.empty()) return std::unexpected("port " + quoted + " names no serial number after PID:");
    }
    return choice;
}

}  // namespace

std::expected<PortChoice, std::string> parse_port_spec(std::string_view spec) {
    const std::string quoted = quoted_text(spec);
    if (spec.starts_with(kSimPrefix)) {
        const std::string_view file = spec.substr(kSimPrefix.size());
        if (file.empty()) return std::unexpected("port " + quoted + " names no board file; " + std::string(kSpecForms));
        return PortChoice{PortKind::sim, std::string(file)};
    }
    if (spec == kPpdev) return PortChoice{PortKind::ppdev, {}};
    // The colon is required, so "ppdevx" is reported as an unknown port instead of being read as a
    // device.
    if (spec.starts_with(kPpdev) && spec.size() > kPpdev.size() && spec[kPpdev.size()] == ':') {
        const std::string_view device = spec.substr(kPpdev.size() + 1);
        if (device.empty()) return std::unexpected("port " + quoted + " names no device; " + std::string(kSpecForms));
        return PortChoice{PortKind::ppdev, std::string(device)};
    }
    if (spec == kDirect) return PortChoice{PortKind::direct, {}};
    if (spec.starts_with(kFtdiSimPrefix)) {
        const std::string_view file = spec.substr(kFtdiSimPrefix.size());
        if (file.empty()) return std::unexpected("port " + quoted + " names no board file; " + std::string(kSpecForms));
        return PortChoice{PortKind::ftdi_sim, std::string(file)};
    }
    // "ftdi-sim" without its colon does not get in here, because a hyphen follows "ftdi"; it ends
    // as an unknown port.
    if (spec == kFtdi || spec.starts_with(std::string(kFtdi) + ":")) return parse_ftdi_spec(spec);
    for (const NetworkPrefix& network : kNetworkPrefixes)
        if (spec.starts_with(network.prefix)) return parse_network_spec(spec, network);
    return std::unexpected("unknown port " + quoted + "; " + std::string(kSpecForms));
}

std::expected<PortChoice, ChoiceError> resolve_port_choice(const std::optional<std::string>& option,
                                                           const std::optional<std::string>& environment,
                                                           const std::vector<std::filesystem::path>& demo_boards) {
    // An option that was given decides alone: a malformed or empty one is an error and does not
    // fall through to the environment. An empty environment value, in contrast, counts as not set.
    if (option) {
        auto choice = parse_port_spec(*option);
        if (!choice) return std::unexpected(ChoiceError{ChoiceErrorKind::bad_spec, choice.error()});
        return *choice;
    }
    if (environment && !environment->empty()) {
        auto choice = parse_port_spec(*environment);
        if (!choice) return std::unexpected(ChoiceError{ChoiceErrorKind::bad_spec, "TORVEX_PORT: " + choice.error()});
        return *choice;
    }
    for (const auto& board : demo_boards) {
        std::error_code ec;
        // The error_code overload does not throw, so a candidate that cannot be examined is passed
        // over. The trailing false turns save_back off.
        if (std::filesystem::is_regular_file(board, ec)) return PortChoice{PortKind::sim, board.string(), false};
    }
    return std::unexpected(
        ChoiceError{ChoiceErrorKind::no_demo_board, std::string("no port given (--port or TORVEX_PORT) and no demo "
                                                                "board found (") +
                                                        kDemoBoard + ")"});
}

// For /a/build/x/cli/torvex-cli the folders tried are /a/build/x/cli, /a/build/x, /a/build and /a,
// then /a/build/x/share/torvex. The order matters to a caller that takes the first match. Nothing
// is checked for existence here.
std::vector<std::filesystem::path> data_candidates(const std::filesystem::path& executable,
                                                   const std::filesystem::path& in_checkout,
                                                   const std::filesystem::path& in_share) {
    std::vector<std::filesystem::path> out;
    std::filesystem::path dir = executable.parent_path();
    // A build tree inside the checkout (build/<name>/cli/torvex-cli): walk up to the checkout.
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
        out.push_back(dir / in_checkout);
        // The root is its own parent; without this stop it would be listed again until the count
        // ran out.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    out.push_back(executable.parent_path().parent_path() / "share/torvex" / in_share);
    return out;
}

std::vector<std::filesystem::path> demo_board_candidates(const std::filesystem::path& executable) {
    return data_candidates(executable, kDemoBoard, kDemoBoard);
}

std::vector<std::filesystem::path> simulated_board_inputs(const PortChoice& choice) {
    // For other kinds the argument is a host, a device or a serial number, and must not be read as
    // a board file.
    if (!on_board_file(choice)) return {};
    return sim::board_fuse_files(choice.argument);
}

}  // namespace torvex::connect

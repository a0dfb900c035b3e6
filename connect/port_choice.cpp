// Reading a --port value and the fallback order: option, TORVEX_PORT, demo board.
#include "connect/port_choice.h"

#include "port/quoted_text.h"
#include "sim/board_file.h"

namespace torvex::connect {

namespace {

constexpr std::string_view kSimPrefix = "sim:";
constexpr std::string_view kPpdev = "ppdev";
constexpr std::string_view kDirect = "direct";
constexpr std::string_view kSpecForms = "expected sim:BOARDFILE, ppdev[:DEVICE] or direct";
constexpr const char* kDemoBoard = "examples/boards/demo.board";

}  // namespace

std::expected<PortChoice, std::string> parse_port_spec(std::string_view spec) {
    const std::string quoted = quoted_text(spec);
    if (spec.starts_with(kSimPrefix)) {
        const std::string_view file = spec.substr(kSimPrefix.size());
        if (file.empty()) return std::unexpected("port " + quoted + " names no board file; " + std::string(kSpecForms));
        return PortChoice{PortKind::sim, std::string(file)};
    }
    if (spec == kPpdev) return PortChoice{PortKind::ppdev, {}};
    if (spec.starts_with(kPpdev) && spec.size() > kPpdev.size() && spec[kPpdev.size()] == ':') {
        const std::string_view device = spec.substr(kPpdev.size() + 1);
        if (device.empty()) return std::unexpected("port " + quoted + " names no device; " + std::string(kSpecForms));
        return PortChoice{PortKind::ppdev, std::string(device)};
    }
    if (spec == kDirect) return PortChoice{PortKind::direct, {}};
    return std::unexpected("unknown port " + quoted + "; " + std::string(kSpecForms));
}

std::expected<PortChoice, ChoiceError> resolve_port_choice(const std::optional<std::string>& option,
                                                           const std::optional<std::string>& environment,
                                                           const std::vector<std::filesystem::path>& demo_boards) {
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
        if (std::filesystem::is_regular_file(board, ec)) return PortChoice{PortKind::sim, board.string(), false};
    }
    return std::unexpected(
        ChoiceError{ChoiceErrorKind::no_demo_board, std::string("no port given (--port or TORVEX_PORT) and no demo "
                                                                "board found (") +
                                                        kDemoBoard + ")"});
}

std::vector<std::filesystem::path> demo_board_candidates(const std::filesystem::path& executable) {
    std::vector<std::filesystem::path> out;
    std::filesystem::path dir = executable.parent_path();
    // A build tree inside the checkout (build/<name>/cli/torvex-cli): walk up to the checkout.
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
        out.push_back(dir / kDemoBoard);
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    out.push_back(executable.parent_path().parent_path() / "share/torvex" / kDemoBoard);
    return out;
}

std::vector<std::filesystem::path> simulated_board_inputs(const PortChoice& choice) {
    if (choice.kind != PortKind::sim) return {};
    return sim::board_fuse_files(choice.argument);
}

}  // namespace torvex::connect

// torvex-cli board: "new" writes a board file for a chain of models (all erased), "show" lists what a
// board file holds per device: position, model, mode, security, UES, fuse checksum and recorded events.
#include <cstdio>
#include <ostream>
#include <string_view>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "catalog/nearest_names.h"
#include "cli/board_commands.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "cli/output_file.h"
#include "sim/board_file.h"
#include "sim/simulated_board.h"
#include "text/quoted_text.h"

namespace torvex::cli {

namespace {

const char* cable_text(sim::CableSense cable) {
    switch (cable) {
        case sim::CableSense::looped: return "cable looped";
        case sim::CableSense::inverted: return "cable sense inverted";
        case sim::CableSense::absent: return "no cable";
        case sim::CableSense::stuck_low: return "cable sense stuck low";
        case sim::CableSense::stuck_high: return "cable sense stuck high";
    }
    // The switch has no default, so a compiler that checks enum switches can point out a missing
    // enumerator. A value outside the list ends here and reads as a looped cable.
    return "cable looped";
}

const char* float_text(sim::FloatLevel level) {
    switch (level) {
        case sim::FloatLevel::low: return "low";
        case sim::FloatLevel::high: return "high";
        case sim::FloatLevel::noise: return "noise";
    }
    return "high";
}

}  // namespace

int run_board_new(CliContext& context, const CommandArgs& args) {
    const std::string chain = *args.value("--chain"), output = *args.value("-o");
    const bool jtag = args.has("--jtag");

    sim::BoardDescription board;
    board.operation = jtag ? sim::ChainOperation::jtag : sim::ChainOperation::isp;
    board.comments = {" Simulated board written by torvex-cli board new (format: docs/board-format.md).",
                      " Position 1 is the device whose SDI the cable drives."};
    std::size_t start = 0;
    while (start <= chain.size()) {
        const std::size_t comma = std::min(chain.find(',', start), chain.size());
        const std::string model = chain.substr(start, comma - start);
        const auto row = find_row_by_model(model);  // the parser has checked every model
        if (jtag && !is_kmr_code(device_row(*row).device_code))
            return refuse_usage(
                context, args, std::string(device_row(*row).model_name) + " has no IEEE 1149.1 port (ISP chains only)");
        if (board.devices.size() >= static_cast<std::size_t>(sim::kMaxBoardDevices))
            return refuse_usage(context, args,
                                "a board holds at most " + std::to_string(sim::kMaxBoardDevices) + " devices");
        board.devices.push_back(sim::erased_device(*row));
        start = comma + 1;
    }
    // A board file holds the state of its devices: it is never replaced unasked.
    if (const auto stop = check_file_plan(context, FilePlan().output("the board file", output, "Save As  Board  File")))
        return *stop;
    const std::size_t count = board.devices.size();
    const sim::SimulatedBoard made(std::move(board));
    const auto saved = write_output(context, output, [&](std::ostream& o) {
        sim::write_board_description(o, made.description());
        return true;
    });
    if (!saved) {
        context.err << "torvex-cli: " << saved.error() << "\n";
        return kExitFailed;
    }
    report_stream(context, output) << "board " << output << ": " << count << (count == 1 ? " device, " : " devices, ")
                                   << (jtag ? "JTAG" : "ISP") << ", all erased\n";
    return kExitOk;
}

namespace {

std::string mode_text(const sim::DeviceDescription& device, bool jtag) {
    std::string mode = jtag ? "JTAG" : "ISP";
    if (device.non_isp) mode += " non-ISP";
    if (device.no_answer) mode += " silent";
    if (!device.weak_fuses.empty()) mode += " weak";
    if (!device.dead_fuses.empty()) mode += " dead";
    if (device.version) mode += " v" + std::to_string(*device.version);
    return mode;
}

// The board file's description is the record; these are its two forms.
void show_board_text(std::ostream& out, const std::string& file, const sim::BoardDescription& board) {
    const bool jtag = board.operation == sim::ChainOperation::jtag;
    out << "board " << file << ": LPT" << board.lpt << ", " << board.devices.size() << " devices, "
        << (jtag ? "JTAG" : "ISP") << ", " << cable_text(board.cable) << ", power " << (board.power ? "on" : "off");
    if (board.power_lost_after_clock) out << " (lost after clock " << *board.power_lost_after_clock << ")";
    out << ", SDO floats " << float_text(board.sdo_float);
    if (board.sdo_stuck) out << ", SDO stuck at " << *board.sdo_stuck;
    if (board.sdo_open) out << ", SDO open";
    if (board.sdi_open) out << ", SDI open";
    if (board.ispen_stuck) out << ", ISPEN stuck high";
    if (board.sdo_settle_us != 0) out << ", SDO settles in " << board.sdo_settle_us << " us";
    out << "\n";
    out << "pos  model         mode              security  checksum  UES\n";
    int position = 0;
    for (const sim::DeviceDescription& device : board.devices) {
        ++position;
        char line[96];
        std::snprintf(line, sizeof line, "%3d  %-12.12s  %-16.16s  %-8s  %04X      ", position,
                      std::string(device_row(device.table_row).model_name).c_str(), mode_text(device, jtag).c_str(),
                      device.security ? "set" : "off", static_cast<unsigned>(sim::fuse_checksum(device)));
        out << line << sim::ues_hex(device) << "\n";
        for (const std::string& event : device.events) out << "     event: " << event << "\n";
    }
}

nlohmann::json board_document(const std::string& file, const sim::BoardDescription& board) {
    const bool jtag = board.operation == sim::ChainOperation::jtag;
    const auto or_null = [](const auto& value) { return value ? nlohmann::json(*value) : nlohmann::json(); };
    nlohmann::json devices = nlohmann::json::array();
    int position = 0;
    for (const sim::DeviceDescription& device : board.devices) {
        devices.push_back({{"position", ++position},
                           {"model", std::string(device_row(device.table_row).model_name)},
                           {"mode", mode_text(device, jtag)},
                           {"non_isp", device.non_isp},
                           {"silent", device.no_answer},
                           {"weak", !device.weak_fuses.empty()},
                           {"dead", !device.dead_fuses.empty()},
                           {"version", or_null(device.version)},
                           {"security", device.security},
                           {"checksum", hex4(sim::fuse_checksum(device))},
                           {"ues", sim::ues_hex(device)},
                           {"events", device.events}});
    }
    return {{"ok", true},
            {"file", file},
            {"port", "LPT" + std::to_string(board.lpt)},
            {"chain", jtag ? "JTAG" : "ISP"},
            {"cable", cable_text(board.cable)},
            {"power", board.power},
            {"power_lost_after_clock", or_null(board.power_lost_after_clock)},
            {"sdo_floats", float_text(board.sdo_float)},
            {"sdo_stuck", or_null(board.sdo_stuck)},
            {"sdo_open", board.sdo_open},
            {"sdi_open", board.sdi_open},
            {"ispen_stuck", board.ispen_stuck},
            {"sdo_settle_us", board.sdo_settle_us},
            {"devices", devices}};
}

}  // namespace

int run_board_show(CliContext& context, const CommandArgs& args) {
    const std::string& file = args.operand(0);
    const OutputMode mode(context);
    auto loaded = sim::load_board_file(file);
    if (!loaded) {
        context.err << "torvex-cli: " << loaded.error().text() << "\n";
        if (mode.json()) write_json(mode, {{"ok", false}, {"file", file}, {"error", loaded.error().text()}});
        return kExitFailed;
    }
    if (mode.json())
        write_json(mode, board_document(file, (*loaded)->description()));
    else
        show_board_text(mode.results(), file, (*loaded)->description());
    return kExitOk;
}

}  // namespace torvex::cli

// torvex-cli scan: the chain on the first port with cable and power, one line per position; then the
// board is released.
#include <cstdio>
#include <ostream>

#include "cli/commands.h"
#include "cli/device_position.h"
#include "cli/engine_session.h"
#include "cli/failure_notes.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "engine/chain_devices.h"
#include "engine/result_text.h"

namespace torvex::cli {

namespace {

nlohmann::json scan_document(const EngineContext& c, const char* kind) {
    nlohmann::json devices = nlohmann::json::array();
    for (int position = 1; position <= c.chain_length; ++position) {
        const DeviceEntry& device = device_row(row_at_position(c, position));
        devices.push_back(
            {{"position", position}, {"model", std::string(device.model_name)}, {"device_code", device.device_code}});
    }
    return {{"ok", true}, {"port", "LPT" + std::to_string(c.lpt_number)}, {"chain", kind}, {"devices", devices}};
}

}  // namespace

int run_scan(CliContext& context, const CommandArgs& /*args*/) {
    if (const auto stop = check_file_plan(context, FilePlan().board(context))) return *stop;
    const OutputMode mode(context);
    // --quiet drops the engine's texts: a failure is said once more, as an error.
    const auto failed = [&](EngineResult code) {
        if (mode.json()) write_json(mode, {{"ok", false}, {"result", code}, {"code", code}});
        if (mode.quiet()) mode.errors() << "torvex-cli: scan: " << code << " " << result_text(code) << "\n";
    };
    auto session = EngineSession::open(context);
    if (!session) {
        // No board to scan (the reason went to standard error): no result either.
        if (mode.json()) write_json(mode, {{"ok", false}, {"result", nullptr}, {"code", nullptr}});
        return session.error();
    }
    Engine& engine = (*session)->engine();
    const EngineContext& c = engine.context();

    if (const EngineResult selected = select_cable_port(engine); selected != result::kOk) {
        failed(selected);
        return (*session)->finish(kExitFailed);
    }
    const EngineResult r = engine.get_daisychain_elements();
    // Leave the board alone (ISPEN high) as every run does at its end, a failed scan included: the cable
    // and the power are there, so the devices would otherwise stay held in ISP operation.
    if (r != result::kOk) {
        failed(r);
        show_engine_result(engine, r, 0, nullptr);
        engine.messages().show_message(failure_note(engine, r, {.position = 0, .during_operation = true}));
        engine.run_operation(0, EngineOp::release);
        return (*session)->finish(kExitFailed);
    }
    const char* kind = c.jtag_flag != 0 ? "JTAG" : "ISP";
    if (mode.json()) {
        write_json(mode, scan_document(c, kind));
        engine.run_operation(0, EngineOp::release);
        return (*session)->finish(kExitOk);
    }
    mode.results() << "chain on LPT" << c.lpt_number << ": " << c.chain_length
                   << (c.chain_length == 1 ? " device" : " devices") << ", " << kind << "\n";
    for (int position = 1; position <= c.chain_length; ++position) {
        const DeviceEntry& device = device_row(row_at_position(c, position));
        const std::string model(device.model_name);
        char line[96];
        std::snprintf(line, sizeof line, "%2d  %-13s 0x%04X  %s\n", position, model.c_str(), device.device_code, kind);
        mode.results() << line;
    }
    engine.run_operation(0, EngineOp::release);
    return (*session)->finish(kExitOk);
}

}  // namespace torvex::cli

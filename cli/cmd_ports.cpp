// torvex-cli ports: LPT1..3 as the engine sees them (cable, power), then the port the engine selects.
#include <cstdio>
#include <ostream>

#include "cli/commands.h"
#include "cli/engine_session.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "engine/cable_tests.h"

namespace torvex::cli {

int run_ports(CliContext& context, const CommandArgs& /*args*/) {
    if (const auto stop = check_file_plan(context, FilePlan().board(context))) return *stop;
    const OutputMode mode(context);
    auto session = EngineSession::open(context);
    if (!session) {
        // The board is not there to be asked (the reason went to standard error).
        if (mode.json())
            write_json(mode, {{"ok", false}, {"ports", nlohmann::json::array()}, {"selected", nlohmann::json()}});
        return session.error();
    }
    Engine& engine = (*session)->engine();

    nlohmann::json ports = nlohmann::json::array();
    for (int n = 1; n <= kLptPortCount; ++n) {
        engine.select_lpt_port(n);
        const bool cable = engine.cable_present_quick();
        const bool power = cable && engine.check_power();
        const EngineContext& c = engine.context();
        if (mode.json()) {
            ports.push_back({{"port", "LPT" + std::to_string(n)},
                             {"data_port", c.data_port},
                             {"status_port", c.status_port},
                             {"cable", cable},
                             {"power", power}});
            continue;
        }
        char line[96];
        std::snprintf(line, sizeof line, "LPT%d (data 0x%03X, status 0x%03X): %s\n", n, c.data_port, c.status_port,
                      !cable  ? "no cable"
                      : power ? "cable detected, power on"
                              : "cable detected, power off");
        mode.results() << line;
    }
    // The engine's own search, with its lines for a cable without power.
    engine.find_cable_port();
    const int selected = engine.context().lpt_number;
    if (mode.json()) {
        write_json(mode,
                   {{"ok", selected != 0},
                    {"ports", ports},
                    {"selected", selected == 0 ? nlohmann::json() : nlohmann::json("LPT" + std::to_string(selected))}});
        return (*session)->finish(selected == 0 ? kExitFailed : kExitOk);
    }
    if (selected == 0) {
        mode.results() << "selected port: none (no cable with board power found)\n";
        return (*session)->finish(kExitFailed);
    }
    mode.results() << "selected port: LPT" << selected << "\n";
    return (*session)->finish(kExitOk);
}

}  // namespace torvex::cli

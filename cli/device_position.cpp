// The scan before the device commands.
#include "cli/device_position.h"

#include <ostream>

#include "cli/failure_notes.h"

#include "engine/result_text.h"

namespace torvex::cli {

// Gets a chain position ready for a device command: the port search runs first, then the chain
// scan, and current_position is set only after both succeed. Failure texts go out through the
// engine's messages, so a caller just passes the result on. An lpt_number still 0 after the search
// means that no port was usable.
EngineResult select_cable_port(Engine& engine) {
    engine.find_cable_port();
    if (engine.context().lpt_number != 0) return result::kOk;
    const EngineResult none = engine.any_port_has_cable() ? result::kNoPower : result::kNoCable;
    if (const auto text = engine_result_text(none, 0, nullptr, 1)) engine.messages().show_message(*text);
    return none;
}

EngineResult scan_for_position(Engine& engine, int position) {
    if (const EngineResult port = select_cable_port(engine); port != result::kOk) return port;
    const EngineResult r = engine.get_daisychain_elements();
    if (r != result::kOk) {
        show_engine_result(engine, r, 0, nullptr);
        // select_cable_port() has just found cable and power, so a kNoPower or kNoCable from the
        // scan means they were lost since then.
        const std::string note = failure_note(engine, r, {.position = position, .during_operation = true});
        if (!note.empty()) {
            engine.messages().show_message(note);
            engine.run_operation(0, EngineOp::release);  // the SDO test drove the chain
        }
        return r;
    }
    engine.context().current_position = static_cast<std::int16_t>(position);
    return result::kOk;
}

}  // namespace torvex::cli

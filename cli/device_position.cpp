// The --pos option of the device commands and the scan before them.
#include "cli/device_position.h"

#include <charconv>
#include <ostream>

#include "cli/failure_notes.h"

#include "engine/result_text.h"

namespace torvex::cli {

// Stops at the first malformed option and leaves its text in error, so callers must test that
// before using the rest. Unknown options are not errors here; they land in words. When --pos is
// repeated, the last one wins.
PositionArgs parse_position_args(std::span<const std::string> args) {
    PositionArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--ascii") {
            parsed.ascii = true;
        } else if (a == "--pos") {
            if (i + 1 >= args.size()) {
                parsed.error = "--pos needs a chain position";
                return parsed;
            }
            const std::string& text = args[++i];
            int value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The whole text must be a number: "12x" parses as 12 but stops at the x, and is
            // refused like "0" or an empty text.
            if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxChainLength) {
                parsed.error = "--pos takes a chain position from 1 to 60, not \"" + text + "\"";
                return parsed;
            }
            parsed.position = value;
        } else {
            parsed.words.push_back(a);
        }
    }
    return parsed;
}

int refuse_usage(CliContext& context, const PositionArgs& parsed, std::string_view usage) {
    if (!parsed.error.empty()) context.err << "torvex-cli: " << parsed.error << "\n";
    context.err << usage;
    return kExitUsage;
}

// A port number of 0 after the search means none was selected. Only then is it worked out whether
// a cable was seen without power, so the message names the nearer cause.
EngineResult select_cable_port(Engine& engine) {
    engine.find_cable_port();
    if (engine.context().lpt_number != 0) return result::kOk;
    const EngineResult none = engine.any_port_has_cable() ? result::kNoPower : result::kNoCable;
    if (const auto text = engine_result_text(none, 0, nullptr, 1)) engine.messages().show_message(*text);
    return none;
}

// The port must be selected before the chain can be read. Each failing step writes its own text,
// so a caller only passes the result on.
EngineResult scan_for_position(Engine& engine, int position) {
    if (const EngineResult port = select_cable_port(engine); port != result::kOk) return port;
    const EngineResult r = engine.get_daisychain_elements();
    if (r != result::kOk) {
        show_engine_result(engine, r, 0, nullptr);
        const std::string note = failure_note(engine, r, {.position = position, .during_operation = true});
        if (!note.empty()) {
            engine.messages().show_message(note);
            engine.run_operation(0, EngineOp::release);  // the SDO test drove the chain
        }
        return r;
    }
    // Set only after a successful scan. The position is not compared with the number of devices
    // found, and the cast cannot overflow for values parse_position_args accepts.
    engine.context().current_position = static_cast<std::int16_t>(position);
    return result::kOk;
}

}  // namespace torvex::cli

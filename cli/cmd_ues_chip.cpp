// torvex-cli ues chip: the UES of the device at a chain position (the user code of the part that has
// one), hexadecimal unless --ascii.
#include <ostream>
#include <vector>

#include "cli/device_commands.h"
#include "cli/device_position.h"
#include "cli/engine_session.h"
#include "cli/file_plan.h"
#include "engine/device/device_operations.h"
#include "engine/result_text.h"

namespace torvex::cli {

namespace {

constexpr std::size_t kUesTextRoom = 134;  // the UES windows' text buffer

}  // namespace

int run_ues_chip(CliContext& context, const CommandArgs& args) {
    if (const auto stop = check_file_plan(context, FilePlan().board(context))) return *stop;
    auto session = EngineSession::open(context);
    if (!session) return session.error();
    Engine& engine = (*session)->engine();
    const auto outputs = install_device_operations(engine);
    const int position = static_cast<int>(*args.number("--pos"));
    if (scan_for_position(engine, position) != result::kOk) return (*session)->finish(kExitFailed);

    EngineContext& c = engine.context();
    c.ues_hex = args.has("--ascii") ? 0 : 1;
    std::vector<char> text(kUesTextRoom, '\0');
    const EngineResult r =
        engine.run_operation(static_cast<std::int16_t>(position), EngineOp::read_chip_ues, std::nullopt, text);
    if (r == result::kOk) {
        context.out << position << "  " << outputs->chip_model << "  " << text.data() << "\n";
    } else {
        context.err << outputs->chip_model << "\n";
        show_engine_result(engine, r, 0, nullptr);
    }
    engine.run_operation(0, EngineOp::release);
    return (*session)->finish(r == result::kOk ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli

// The enabling rules of the main window's commands.
#include "shell/commands/command_rules.h"

namespace torvex::shell {

namespace {

bool stream_command(CommandId id) {
    switch (id) {
        case CommandId::stream_build:
        case CommandId::stream_verify:
        case CommandId::stream_run:
        case CommandId::stream_save:
        case CommandId::stream_load: return true;
        default: return false;
    }
}

bool ate_command(CommandId id) {
    return id == CommandId::generate_ate || id == CommandId::simulate_ate;
}

}  // namespace

bool command_missing(CommandId id, const CommandGroups& groups) {
    return (stream_command(id) && !groups.stream) || (ate_command(id) && !groups.ate);
}

bool command_enabled(const ShellSession& session, CommandId id, const CommandGroups& groups) {
    if (command_missing(id, groups)) return false;
    const ConfigurationSetup& setup = session.setup();
    const bool grid_runs = session.grid_open() && setup.run_enabled;
    const bool stream_loaded = session.grid_mode() == GridMode::loaded_stream;
    switch (id) {
        case CommandId::file_save: return session.grid_open() && setup.modified;
        case CommandId::file_save_as: return setup.exists;
        case CommandId::check_setup: return setup.check_enabled;
        case CommandId::run_operation:
        case CommandId::stream_build: return grid_runs;
        case CommandId::stream_save: return grid_runs && !session.stream_stale;
        case CommandId::stream_verify:
        case CommandId::stream_run: return stream_loaded || (grid_runs && !session.stream_stale);
        default: return true;
    }
}

}  // namespace torvex::shell

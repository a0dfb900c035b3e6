// The enabling rules of the main window's commands.
#include "shell/commands/command_rules.h"

namespace torvex::shell {

// Decides from the session's current state whether a command may be used, without changing
// anything. Two conditions are worked out first because several stream commands share them: an
// open grid with running enabled, and a loaded stream.
bool command_enabled(const ShellSession& session, CommandId id) {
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
        // A loaded stream is enough by itself; the stale flag matters only when the grid is the
        // source.
        case CommandId::stream_run: return stream_loaded || (grid_runs && !session.stream_stale);
        default: return true;  // the ATE commands among them
    }
}

}  // namespace torvex::shell

// The handlers of SIGINT and SIGTERM.
#include "cli/stop_signals.h"

#include <csignal>

#include "engine/stop_request.h"

namespace torvex::cli {

namespace {

extern "C" void torvex_cli_stop_signal(int signal_number) {
    if (stop_requested()) {
        // Asked twice: the default action, at once.
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    request_stop();
}

}  // namespace

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = torvex_cli_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace torvex::cli

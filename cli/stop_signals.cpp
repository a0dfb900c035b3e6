// The handlers of SIGINT and SIGTERM.
#include "cli/stop_signals.h"

#include <unistd.h>

#include <csignal>

#include "engine/stop_request.h"
#include "files/read_file.h"
#include "files/temporary_files.h"

namespace torvex::cli {

namespace {

extern "C" void torvex_cli_stop_signal(int signal_number) {
    (void)signal_number;
    if (stop_requested()) {
        // Asked twice: at once, with the temporary files of the outputs not yet finished removed.
        static constexpr char kText[] =
            "torvex-cli: stopped at once (asked twice); the files not yet finished keep their old contents\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kText, sizeof kText - 1);
        files::end_program_now(kExitInterrupted);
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
    // A read waiting for a FIFO's writer or a terminal's line ends at the first stop too.
    files::set_wait_stop(stop_requested);
}

}  // namespace torvex::cli

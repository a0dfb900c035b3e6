// Terminal width through TIOCGWINSZ, and the SIGWINCH flag.
#include "cli/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace torvex::cli {

namespace {

volatile std::sig_atomic_t g_resized = 0;

extern "C" void torvex_cli_window_changed(int) {
    g_resized = 1;
}

}  // namespace

int terminal_columns(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const int n = std::atoi(columns);
        if (n > 0) return n;
    }
    return 80;
}

void watch_window_size() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = torvex_cli_window_changed;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

bool window_resized() {
    if (g_resized == 0) return false;
    g_resized = 0;
    return true;
}

}  // namespace torvex::cli

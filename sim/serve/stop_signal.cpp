// The self-pipe behind StopSignal.
#include "sim/serve/stop_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace torvex::sim {

namespace {

// The handler does only what a signal handler may: it stores the number and writes one byte, which
// makes the pipe's read end readable. g_write_fd is set before the handlers go in and cleared once
// the old ones are back, ahead of the close.
std::atomic<int> g_write_fd{-1};
std::atomic<int> g_signal{0};
struct sigaction g_old_int, g_old_term;

extern "C" void on_stop_signal(int number) {
    // The interrupted code may be about to read errno, which write() can change.
    const int saved_errno = errno;
    g_signal.store(number);
    const int fd = g_write_fd.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe fails at once instead of blocking, and is readable already.
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

}  // namespace

StopSignal::StopSignal() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    g_signal.store(0);
    g_write_fd.store(write_fd_);
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &g_old_int);
    ::sigaction(SIGTERM, &action, &g_old_term);
}

StopSignal::~StopSignal() {
    if (read_fd_ < 0) return;
    ::sigaction(SIGINT, &g_old_int, nullptr);
    ::sigaction(SIGTERM, &g_old_term, nullptr);
    g_write_fd.store(-1);
    ::close(read_fd_);
    ::close(write_fd_);
}

int StopSignal::signal_number() const {
    return g_signal.load();
}

}  // namespace torvex::sim

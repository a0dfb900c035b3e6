// SIGINT and SIGTERM as a file descriptor that becomes readable, so that a server waiting in poll() stops
// cleanly (and saves its board) instead of dying where it stands.
#pragma once

namespace torvex::sim {

class StopSignal {
public:
    // Installs the handlers; the ones before are put back by the destructor. One at a time per process.
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Readable once SIGINT or SIGTERM arrived (-1 when the pipe could not be made).
    int fd() const { return read_fd_; }
    // The signal that arrived, 0 for none.
    int signal_number() const;

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
};

}  // namespace torvex::sim

// Printer destinations: resolving the setting, and print jobs to a path or through a shell command.
#include "dos/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

// Turns a printer setting into a destination, and a destination into one open print job. The
// setting comes from the caller's override, the environment or a fallback to lp, and is split into
// a kind and a target. Opening the target gives a job that writes either to a file descriptor or
// into a pipe read by a child shell. Both kinds send their text through write_all and mark
// themselves closed with a descriptor of -1, after which write fails and a further close reports
// success. A command's exit status is known only once its job is closed, so callers need the
// result of close as well as of write.
extern char** environ;

namespace torvex::dos {
namespace {

std::string errno_text(int error) {
    return std::generic_category().message(error);
}

// Writes all of text to fd. A reader that went away gives EPIPE; SIGPIPE is held back for the
// write and a SIGPIPE it raised is taken off again, so a dead print command never kills the program.
int write_all(int fd, std::string_view text) {
    sigset_t pipe_signal, old_mask;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // A SIGPIPE that was pending before the write belongs to someone else. Ordinary signals don't
    // queue, so one raised here would merge with it, and taking it off would lose the earlier one.
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    // Only this thread's mask changes. That is enough, because a SIGPIPE caused by write goes to
    // the writing thread and stays pending there.
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);

    int error = 0;
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        // A write may accept only part of the text: if 10 of 25 bytes went out, the loop goes
        // round again with the other 15.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    // Must run before the old mask is restored, or the pending SIGPIPE would be delivered at that
    // moment. The zero timeout keeps the call from waiting.
    if (error == EPIPE && !was_pending) {
        const timespec no_wait{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    return error;
}

// Owns the descriptor from construction on; fd_ is -1 once the job is closed, so the destructor
// doesn't close it again.
class PathPrinter final : public PrinterOutput {
public:
    PathPrinter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PathPrinter() override {
        if (fd_ >= 0) ::close(fd_);
    }

    std::expected<void, std::string> write(std::string_view text) override {
        if (fd_ < 0) return std::unexpected("printer " + path_ + " is closed");
        if (int error = write_all(fd_, text))
            return std::unexpected("printer write error (" + path_ + "): " + errno_text(error));
        return {};
    }

    std::expected<void, std::string> close() override {
        if (fd_ < 0) return {};
        int result = ::close(fd_);
        // Cleared even when close fails, since the number may soon belong to another open file.
        fd_ = -1;
        if (result != 0) return std::unexpected("printer write error (" + path_ + "): " + errno_text(errno));
        return {};
    }

private:
    int fd_;
    std::string path_;
};

// Owns the pipe's write end and the child process. Each has its own "gone" value of -1, so close
// can be repeated, including by the destructor after write has already closed the job.
class CommandPrinter final : public PrinterOutput {
public:
    CommandPrinter(int fd, pid_t pid, std::string command) : fd_(fd), pid_(pid), command_(std::move(command)) {}
    ~CommandPrinter() override { (void)close(); }

    std::expected<void, std::string> write(std::string_view text) override {
        if (fd_ < 0) return std::unexpected("printer command \"" + command_ + "\" is closed");
        if (int error = write_all(fd_, text)) {
            if (error == EPIPE) {
                // The command has ended; its exit status says more than the broken pipe.
                if (auto ended = close(); !ended) return ended;
                // Reached when the command ended with status 0 before taking all the text, as
                // "|true" may; part of the job was lost, so it still counts as an error.
                return std::unexpected("printer command \"" + command_ + "\" stopped reading");
            }
            return std::unexpected("printer write error (\"" + command_ + "\"): " + errno_text(error));
        }
        return {};
    }

    std::expected<void, std::string> close() override {
        // The pipe has to be closed before the wait: a command that reads to the end of its input
        // would otherwise never finish, and waitpid would block for good.
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        // The child was already collected. This also keeps -1 away from waitpid, where it would
        // mean any child of the program.
        if (pid_ <= 0) return {};
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(pid_, &status, 0);
        } while (done < 0 && errno == EINTR);
        pid_ = -1;
        if (done < 0) return std::unexpected("printer command \"" + command_ + "\": " + errno_text(errno));
        if (WIFEXITED(status)) {
            int code = WEXITSTATUS(status);
            if (code == 0) return {};
            // 127 is the shell's own status for a command it cannot find.
            if (code == 127) return std::unexpected("printer command \"" + command_ + "\" could not be run");
            return std::unexpected("printer command \"" + command_ + "\" failed (exit status " + std::to_string(code) +
                                   ")");
        }
        if (WIFSIGNALED(status))
            return std::unexpected("printer command \"" + command_ + "\" ended by signal " +
                                   std::to_string(WTERMSIG(status)));
        return std::unexpected("printer command \"" + command_ + "\" failed");
    }

private:
    int fd_;
    pid_t pid_;
    std::string command_;
};

std::expected<std::unique_ptr<PrinterOutput>, std::string> open_path_printer(const std::string& path) {
    // Opened without blocking, so a FIFO nobody reads gives an error instead of hanging the program;
    // the writes then block as usual.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return std::unexpected("cannot open printer " + path + ": " + errno_text(errno));
    // Only the non-blocking flag is removed; the others are written back as read, so appending
    // stays in force.
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<PathPrinter>(fd, path);
}

// The command reads the text on its standard input; its own output would land on the program's
// screen, so it goes to /dev/null.
std::expected<std::unique_ptr<PrinterOutput>, std::string> open_command_printer(const std::string& command) {
    int fds[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see it end. The copy that dup2 makes on standard input doesn't inherit the
    // flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected("cannot start printer command: " + errno_text(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child, so standard output already points to /dev/null
    // when standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char arg0[] = "sh";
    char arg1[] = "-c";
    std::string arg2 = command;
    char* argv[] = {arg0, arg1, arg2.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno. Success means only that the shell was
    // started; a mistake in the command itself shows up later, in the exit status.
    int error = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    // With the child started, the parent gives up its read end. If it kept it, writing to a
    // command that had ended would fill the pipe and block instead of failing with EPIPE.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (error != 0) {
        ::close(fds[1]);
        return std::unexpected("cannot start printer command \"" + command + "\": " + errno_text(error));
    }
    return std::make_unique<CommandPrinter>(fds[1], pid, command);
}

}  // namespace

std::expected<PrinterDestination, std::string> parse_printer_setting(std::string_view value) {
    if (value.empty()) return std::unexpected(std::string("empty printer setting"));
    // "|lp -s" gives the command "lp -s", while "out.txt" is taken whole as a path.
    if (value.front() == '|') {
        std::string_view command = value.substr(1);
        if (command.find_first_not_of(" \t") == std::string_view::npos)
            return std::unexpected(std::string("printer setting \"|\" names no command"));
        return PrinterDestination{PrinterDestination::Kind::command, std::string(command)};
    }
    return PrinterDestination{PrinterDestination::Kind::path, std::string(value)};
}

std::optional<std::string> process_environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string printer_variable_name(int lpt) {
    return "TORVEX_LPT" + std::to_string(lpt);
}

bool executable_on_path(std::string_view program, std::string_view path_value) {
    std::size_t start = 0;
    // The bound is inclusive so that an empty last entry counts: for "/bin:" the second round
    // starts at 5, the size, and looks in the current directory. An empty value is likewise one
    // empty entry.
    while (start <= path_value.size()) {
        std::size_t end = path_value.find(':', start);
        if (end == std::string_view::npos) end = path_value.size();
        std::string dir(path_value.substr(start, end - start));
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + std::string(program);
        struct stat info {};
        // The regular-file test is needed because directories usually pass the X_OK check too.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::expected<PrinterDestination, std::string> resolve_printer(int lpt,
                                                               const std::optional<std::string>& override_setting,
                                                               const EnvironmentLookup& environment) {
    if (lpt < 1 || lpt > 3) return std::unexpected("no printer port LPT" + std::to_string(lpt));
    const std::string variable = printer_variable_name(lpt);
    // A given override is final: an empty one is an error from the parser and doesn't fall through
    // to the environment.
    if (override_setting) return parse_printer_setting(*override_setting);
    if (std::optional<std::string> value = environment(variable); value && !value->empty())
        return parse_printer_setting(*value);
    std::optional<std::string> path = environment("PATH");
    if (path && executable_on_path("lp", *path)) return PrinterDestination{PrinterDestination::Kind::command, "lp"};
    return std::unexpected("no printer: set " + variable);
}

std::expected<std::unique_ptr<PrinterOutput>, std::string> open_printer(const PrinterDestination& destination) {
    if (destination.kind == PrinterDestination::Kind::command) return open_command_printer(destination.target);
    return open_path_printer(destination.target);
}

}  // namespace torvex::dos

// Test support: a child program (torvex-cli, quor, openocd, ...) started with its standard input on
// /dev/null and its output captured, bounded in time and always ended (SIGKILL) by the test that started it.
// The one runner of the test folders: by default standard output and error go together into a pipe that
// output() reads; ProcessOptions can send either to a file instead, set the working folder and hold the
// child to resource limits.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvex::test {

// The program `name` on PATH, empty when there is none.
inline std::string find_on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (colon == std::string_view::npos) break;
        rest = rest.substr(colon + 1);
    }
    return {};
}

struct ResourceLimit {
    int resource;  // RLIMIT_AS, RLIMIT_CPU, ...
    rlim_t value;  // soft and hard limit alike
};

struct ProcessOptions {
    std::filesystem::path directory = {};  // the child's working folder; empty: the test's own
    // Where standard output and error go: unset, into the pipe that output() reads; else that file
    // ("/dev/null" throws the stream away).
    std::optional<std::filesystem::path> out_file = {};
    std::optional<std::filesystem::path> err_file = {};
    std::vector<ResourceLimit> limits = {};
};

// The exit status as a shell reports it: the program's own, or 128 + the signal that ended it.
inline int shell_status(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

class Process {
public:
    // argv[0] is the program's path. An exec that fails ends the child with 127, a working folder or an
    // output file that cannot be had with 126.
    explicit Process(const std::vector<std::string>& argv, const ProcessOptions& options = {}) {
        const bool to_pipe = !options.out_file || !options.err_file;
        int fds[2] = {-1, -1};
        if (to_pipe && ::pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const auto output = [&](const std::optional<std::filesystem::path>& file) {
                return file ? ::open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : fds[1];
            };
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = output(options.out_file);
            const int err = output(options.err_file);
            if (in < 0 || out < 0 || err < 0) ::_exit(126);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
            for (const ResourceLimit& limit : options.limits) {
                const rlimit value{limit.value, limit.value};
                ::setrlimit(limit.resource, &value);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        if (to_pipe) {
            ::close(fds[1]);
            out_fd_ = fds[0];
        }
    }
    ~Process() {
        if (running()) stop(SIGKILL, 5000);
        if (out_fd_ >= 0) ::close(out_fd_);
    }
    Process(Process&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)),
          out_fd_(std::exchange(other.out_fd_, -1)),
          exited_(other.exited_),
          killed_(other.killed_),
          status_(other.status_),
          usage_(other.usage_),
          output_(std::move(other.output_)) {}
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process& operator=(Process&&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running() {
        if (pid_ <= 0 || exited_) return false;
        int status = 0;
        if (::wait4(pid_, &status, WNOHANG, &usage_) == pid_) finish(status);
        return !exited_;
    }
    // Reads output until `marker` is in it `times` times (true) or `timeout_ms` passed or the output ended.
    bool read_until(std::string_view marker, int timeout_ms, int times = 1) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (count(marker) < times) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
        }
        return true;
    }
    // Waits up to `timeout_ms` for the process to end by itself (then kills it): its exit status as
    // shell_status gives it, or -1 when it had to be killed.
    int wait(int timeout_ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (running()) {
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(pid_, SIGKILL);
                int status = 0;
                ::wait4(pid_, &status, 0, &usage_);
                finish(status);
                killed_ = true;
                break;
            }
            if (!read_some(50)) ::usleep(2000);
        }
        while (read_some(0)) {}
        if (killed_ || pid_ <= 0) return -1;
        return shell_status(status_);
    }
    // Sends `signal` and waits as wait() does.
    int stop(int signal = SIGTERM, int timeout_ms = 10000) {
        if (running()) ::kill(pid_, signal);
        return wait(timeout_ms);
    }
    const std::string& output() const { return output_; }
    int count(std::string_view marker) const {
        int n = 0;
        for (std::size_t at = output_.find(marker); at != std::string::npos; at = output_.find(marker, at + 1)) ++n;
        return n;
    }
    // What the ended child used (processor time, peak memory).
    const rusage& usage() const { return usage_; }

private:
    bool read_some(int timeout_ms) {
        if (out_fd_ < 0) return false;
        pollfd p{out_fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(out_fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    void finish(int status) {
        exited_ = true;
        status_ = status;
    }

    pid_t pid_ = -1;
    int out_fd_ = -1;
    bool exited_ = false, killed_ = false;
    int status_ = 0;
    rusage usage_{};
    std::string output_;
};

// Runs a program to its end (at most `timeout_ms`): its exit status (-1 when killed) and its output.
struct Finished {
    int status;
    std::string output;
};
inline Finished run_process(const std::vector<std::string>& argv, int timeout_ms, const ProcessOptions& options = {}) {
    Process p(argv, options);
    const int status = p.wait(timeout_ms);
    return {status, p.output()};
}

}  // namespace torvex::test

// Test support: child processes with their output captured, every one bounded in time and always ended
// (SIGTERM, then SIGKILL) by the test that started it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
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

class Process {
public:
    explicit Process(const std::vector<std::string>& argv, const std::filesystem::path& directory = {}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_fd_ = fds[0];
    }
    ~Process() {
        if (running()) stop(SIGKILL, 5000);
        if (out_fd_ >= 0) ::close(out_fd_);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() {
        if (pid_ <= 0 || exited_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) finish(status);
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
    // Waits up to `timeout_ms` for the process to end by itself (then kills it); its exit status, or -1
    // when it had to be killed or died of a signal.
    int wait(int timeout_ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (running()) {
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(pid_, SIGKILL);
                int status = 0;
                ::waitpid(pid_, &status, 0);
                finish(status);
                killed_ = true;
                break;
            }
            if (!read_some(50)) ::usleep(2000);
        }
        while (read_some(0)) {}
        if (killed_ || !WIFEXITED(status_)) return -1;
        return WEXITSTATUS(status_);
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
    std::string output_;
};

// Runs a program to its end (at most `timeout_ms`): its exit status (-1 when killed) and its output.
struct Finished {
    int status;
    std::string output;
};
inline Finished run_process(const std::vector<std::string>& argv, int timeout_ms,
                            const std::filesystem::path& directory = {}) {
    Process p(argv, directory);
    const int status = p.wait(timeout_ms);
    return {status, p.output()};
}

}  // namespace torvex::test

// Starting programs from a benchmark: one run of a command, its output thrown away, timed from the start
// to the moment it is reaped; and the median of such times.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace torvex::bench {

// Starts `argv` (argv[0] a path) in `directory`, standard input and both outputs on /dev/null; false
// when it cannot be started. Waits for it when `pid` is null.
inline bool spawn_quietly(const std::vector<std::string>& argv, const std::string& directory, pid_t* pid = nullptr) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t child = 0;
    const int failed = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    if (pid != nullptr) {
        *pid = child;
        return true;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds from the start of `argv` to its end, or nullopt when it could not be started or did not end
// with status 0.
inline std::optional<double> timed_run(const std::vector<std::string>& argv, const std::string& directory = "") {
    const auto start = std::chrono::steady_clock::now();
    if (!spawn_quietly(argv, directory)) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace torvex::bench

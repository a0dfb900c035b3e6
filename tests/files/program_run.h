// Test support: a program (torvex-cli, quor) run to its end in a directory of its own, with what it said
// and how it ended.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvex::test {

// What a writer did: whether it said it succeeded (nullopt where it says nothing) and its messages.
struct Outcome {
    std::optional<bool> succeeded;
    std::string said;
    bool crashed = false;  // ended by a signal: no refusal in the writer's words
};

// A program run in `dir` to its end; standard output and error together. A command that hangs is ended by
// the alarm it inherits.
inline Outcome run_program(const char* program, const std::filesystem::path& dir,
                           const std::vector<std::string>& args) {
    int ends[2];
    if (::pipe(ends) != 0) return {false, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const int in = ::open("/dev/null", O_RDONLY);
        if (::chdir(dir.c_str()) != 0 || in < 0) ::_exit(97);
        ::dup2(in, 0);
        ::dup2(ends[1], 1);
        ::dup2(ends[1], 2);
        ::alarm(60);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        ::_exit(98);
    }
    ::close(ends[1]);
    Outcome outcome;
    char block[4096];
    for (ssize_t n; (n = ::read(ends[0], block, sizeof block)) > 0;) outcome.said.append(block, std::size_t(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.crashed = !WIFEXITED(status);
    if (outcome.crashed) outcome.said += "\n(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return outcome;
}

}  // namespace torvex::test

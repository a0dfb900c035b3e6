// Test support: a program (torvex-cli, quor) run to its end in a directory of its own, with what it said
// and how it ended.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace torvex::test {

// What a writer did: whether it said it succeeded (nullopt where it says nothing) and its messages.
struct Outcome {
    std::optional<bool> succeeded;
    std::string said;
    bool crashed = false;  // ended by a signal: no refusal in the writer's words
};

// A program run in `dir` to its end (a minute at most); standard output and error together.
inline Outcome run_program(const char* program, const std::filesystem::path& dir,
                           const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    const Finished run = run_process(argv, 60000, {.directory = dir});
    Outcome outcome{.succeeded = run.status == 0, .said = run.output, .crashed = run.status < 0 || run.status > 128};
    if (outcome.crashed) outcome.said += "\n(ended by a signal; status " + std::to_string(run.status) + ")";
    return outcome;
}

}  // namespace torvex::test

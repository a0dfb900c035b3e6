// Test support: a real torvex-cli process started in a folder of its own, its output in files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace torvex::test {

namespace fs = std::filesystem;

// A started torvex-cli; `pid` for the signals a test sends it.
struct Child {
    std::shared_ptr<Process> process;
    pid_t pid;
};

// torvex-cli started in `dir` with its standard output and error in `out_file` and `err_file`.
inline Child start(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out_file,
                   const fs::path& err_file) {
    std::vector<std::string> argv{TORVEX_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    auto process =
        std::make_shared<Process>(argv, ProcessOptions{.directory = dir, .out_file = out_file, .err_file = err_file});
    return {process, process->pid()};
}

// Its exit status, 128 + the signal that ended it; a run that outlasts five minutes is killed (-1).
inline int wait_for(const Child& child) {
    return child.process->wait(300000);
}

inline int run_to_end(const fs::path& dir, const std::vector<std::string>& args, const fs::path& logs) {
    return wait_for(start(dir, args, logs / "out.txt", logs / "err.txt"));
}

}  // namespace torvex::test

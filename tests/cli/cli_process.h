// Test support: a real torvex-cli process started in a folder of its own, its output in files.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace torvex::test {

namespace fs = std::filesystem;

struct Child {
    pid_t pid;
};

// torvex-cli started in `dir` with its standard output and error in `out_file` and `err_file`.
inline Child start(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out_file,
                   const fs::path& err_file) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(97);
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::dup2(in, 0);
        std::vector<char*> argv{const_cast<char*>(TORVEX_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TORVEX_CLI, argv.data());
        ::_exit(98);
    }
    return {pid};
}

inline int wait_for(Child child) {
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int run_to_end(const fs::path& dir, const std::vector<std::string>& args, const fs::path& logs) {
    return wait_for(start(dir, args, logs / "out.txt", logs / "err.txt"));
}

}  // namespace torvex::test

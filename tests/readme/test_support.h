// Helpers the readme tests share: sample texts, a stream that fails, shell commands.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <ios>
#include <streambuf>
#include <string>

namespace torvex::readme::testing {

// "line 1\r\n" .. "line N\r\n"
inline std::string numbered_lines(std::size_t count) {
    std::string text;
    for (std::size_t i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Hands out its bytes, then fails as a disk read does (a stream buffer reports that by throwing).
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("disk read failed"); }

private:
    std::string bytes_;
};

// The text as one word for /bin/sh.
inline std::string shell_quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) result += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

struct CommandResult {
    int exit_code = -1;
    std::string out;
};

// Runs a shell command and collects its standard output.
inline CommandResult run_command(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace torvex::readme::testing

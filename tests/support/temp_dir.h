// Test support: a private temporary directory per test (mkdtemp, removed afterwards) and a whole-file read.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace torvex::test {

// Where many small files can be written and synced at memory speed: /dev/shm where the system has it.
inline std::filesystem::path memory_temp_parent() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::temp_directory_path();
}

// A fresh directory of its own under the system's temporary directory; two test runs at once never share
// one, because mkdtemp picks a name nobody holds.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "torvex") : TempDir(prefix, std::filesystem::temp_directory_path()) {}
    // Under `parent` instead (e.g. a memory file system for tests that write and sync many files).
    TempDir(const std::string& prefix, const std::filesystem::path& parent) {
        std::string pattern = (parent / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the directory (the file need not exist).
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes `text` to `name` inside the directory and returns its path.
    std::string write(const std::string& name, const std::string& text) const {
        const std::string target = file(name);
        std::ofstream(target, std::ios::binary) << text;
        return target;
    }

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
inline std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the entries in a directory (a temporary file left behind shows among them).
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace torvex::test

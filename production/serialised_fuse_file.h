// A fuse file with a serial in its UES, held in memory (an anonymous memory file the engine opens by its
// /proc/self/fd path): the UES put in by operation 11's rewrite, the file on disk never touched, nothing
// left behind when the program is stopped hard.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace torvex::production {

class SerialisedFuseFile {
public:
    // `source` with `ues_text` (hexadecimal digits) as its UES; the error says why it cannot be made.
    static std::expected<SerialisedFuseFile, std::string> make(const std::string& source, std::string_view ues_text);
    SerialisedFuseFile(SerialisedFuseFile&& other) noexcept;
    SerialisedFuseFile& operator=(SerialisedFuseFile&& other) noexcept;
    SerialisedFuseFile(const SerialisedFuseFile&) = delete;
    SerialisedFuseFile& operator=(const SerialisedFuseFile&) = delete;
    ~SerialisedFuseFile();

    // The name the engine reads the copy by.
    const std::string& path() const { return path_; }

private:
    explicit SerialisedFuseFile(int fd);
    int fd_ = -1;
    std::string path_;
};

}  // namespace torvex::production

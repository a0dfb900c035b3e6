// A file of a benchmark's own under the temporary directory, for its input or output: mkstemps picks a
// name no other run holds, and the file goes when the object does.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace torvex::bench {

class ScratchFile {
public:
    // An empty file named "<stem>-XXXXXX<suffix>".
    ScratchFile(const std::string& stem, const std::string& suffix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX" + suffix)).string();
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd < 0) throw std::runtime_error("cannot create a scratch file " + pattern);
        ::close(fd);
        path_ = pattern;
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace torvex::bench

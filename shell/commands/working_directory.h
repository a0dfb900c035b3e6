// A private per-user directory (mode 0700) under $XDG_RUNTIME_DIR, else under the system's temporary
// directory, made when first asked for and removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string_view>

namespace torvex::shell {

class WorkingDirectory {
public:
    WorkingDirectory() = default;
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    // Makes the directory if it is not there yet; false when it cannot be made.
    bool create();
    bool exists() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    // `name` inside the directory (empty path while there is none).
    std::filesystem::path file(std::string_view name) const;
    void remove();

private:
    std::filesystem::path path_;
};

}  // namespace torvex::shell

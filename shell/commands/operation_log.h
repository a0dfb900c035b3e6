// The log "downld.log" of Check Configuration Setup and Run Operation: every text written while it is
// open, unchanged. It is written to a temporary file beside its place and renamed there when closed.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "files/replace_file.h"

namespace torvex::shell {

inline constexpr std::string_view kLogFileName = "downld.log";

class OperationLog {
public:
    OperationLog() = default;
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    // Starts a new log at `path` (truncating what is there once it is closed); false when the file
    // cannot be created.
    bool open(const std::filesystem::path& path);
    bool is_open() const { return replacement_.has_value(); }
    void append(std::string_view text);
    // Puts the log in place; false when a write or the rename failed (the old log, if any, is kept).
    bool close();

private:
    std::optional<files::FileReplacement> replacement_;
};

}  // namespace torvex::shell

// The operation log, through a temporary file beside it.
#include "shell/commands/operation_log.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace torvex::shell {

OperationLog::~OperationLog() { discard(); }

bool OperationLog::open(const std::filesystem::path& path) {
    discard();
    path_ = path;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    temporary_ = pattern;
    failed_ = false;
    return true;
}

void OperationLog::append(std::string_view text) {
    if (file_ == nullptr || text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

bool OperationLog::close() {
    if (file_ == nullptr) return false;
    bool ok = std::fflush(file_) == 0 && !failed_;
    ok = ::fsync(::fileno(file_)) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok) ok = std::rename(temporary_.c_str(), path_.c_str()) == 0;
    if (!ok) ::unlink(temporary_.c_str());
    temporary_.clear();
    return ok;
}

void OperationLog::discard() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace torvex::shell

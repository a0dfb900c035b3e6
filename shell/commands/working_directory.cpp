// The private working directory.
#include "shell/commands/working_directory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace torvex::shell {

// Owns one temporary directory through path_, which is empty until create() succeeds and again
// after remove(), so create() can be repeated, file() gives no path too early, and the
// destructor's remove() does nothing if the directory is already gone.
WorkingDirectory::~WorkingDirectory() {
    remove();
}

bool WorkingDirectory::create() {
    if (!path_.empty()) return true;
    std::error_code ec;
    std::filesystem::path base;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime && std::filesystem::is_directory(runtime, ec))
        base = runtime;
    else
        base = std::filesystem::temp_directory_path(ec);
    if (base.empty()) base = "/tmp";
    std::string pattern = (base / "torvex-XXXXXX").string();
    // The call rewrites the six X's inside pattern itself, and path_ is assigned only after it
    // succeeds, so create() can be tried again after a failure.
    if (::mkdtemp(pattern.data()) == nullptr) return false;  // mkdtemp makes it 0700
    ::chmod(pattern.c_str(), 0700);
    path_ = pattern;
    return true;
}

std::filesystem::path WorkingDirectory::file(std::string_view name) const {
    if (path_.empty()) return {};
    return path_ / std::filesystem::path(name);
}

void WorkingDirectory::remove() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
}

}  // namespace torvex::shell

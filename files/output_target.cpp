// Following an output path to the file it names and deciding how that file is written.
#include "files/output_target.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/internal/system.h"

namespace torvex::files {

using internal::system;

namespace {

// As many links as the kernel itself follows before it says ELOOP.
constexpr int kMostLinks = 40;

std::string refused(const std::filesystem::path& path, const std::string& reason) {
    return "cannot write " + path.string() + ": " + reason;
}

// The text of the link at `path`, or the errno of the failure.
std::expected<std::string, int> link_text(const std::filesystem::path& path) {
    std::vector<char> text(256);
    for (;;) {
        const ssize_t n = system().readlink(path.c_str(), text.data(), text.size());
        if (n < 0) return std::unexpected(errno);
        if (static_cast<std::size_t>(n) < text.size()) return std::string(text.data(), static_cast<std::size_t>(n));
        if (text.size() >= 65536) return std::unexpected(ENAMETOOLONG);
        text.resize(text.size() * 2);
    }
}

// What the decided kind of an existing file is, or the reason it is refused.
std::expected<OutputKind, std::string> kind_of(const std::filesystem::path& path, const struct stat& st) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return OutputKind::written_to;
    if (S_ISDIR(st.st_mode)) return std::unexpected(std::string(std::strerror(EISDIR)));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("it is neither a file nor a character device"));
    // Root may write anything, so a file with no write bit at all is taken as the owner's "do not
    // replace" and refused for everyone.
    if ((st.st_mode & 0222) == 0) return std::unexpected(std::string("it is read-only"));
    if (system().access(path.c_str(), W_OK) != 0) return std::unexpected(std::string(std::strerror(errno)));
    if (st.st_nlink > 1 && st.st_uid == ::geteuid()) return OutputKind::in_place;
    return OutputKind::replaced;
}

}  // namespace

std::expected<OutputTarget, std::string> resolve_output(const std::filesystem::path& requested) {
    std::filesystem::path path = requested;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (system().lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return std::unexpected(refused(requested, std::strerror(errno)));
            return OutputTarget{path, OutputKind::new_file, std::nullopt};
        }
        if (!S_ISLNK(st.st_mode)) {
            auto kind = kind_of(path, st);
            if (!kind) return std::unexpected(refused(requested, kind.error()));
            return OutputTarget{path, *kind, st};
        }
        if (links == kMostLinks) return std::unexpected(refused(requested, std::strerror(ELOOP)));
        const auto text = link_text(path);
        if (!text) return std::unexpected(refused(requested, std::strerror(text.error())));
        const std::filesystem::path next(*text);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

std::filesystem::path link_end(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat st {};
        if (system().lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        const auto text = link_text(at);
        if (!text) return at;
        const std::filesystem::path next(*text);
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return path;
}

}  // namespace torvex::files

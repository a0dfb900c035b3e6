// Temporary-file-and-rename writes and plain reads.
#include "quor/io/atomic_file.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace torvex::quor {
namespace {

// A name beside the target that no other writer of the same target picks.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
    // Keeps the target's directory, because a rename can only replace a file within one file
    // system. Process 1234 writes "a.dat" through "a.dat.tmp1234".
    std::filesystem::path tmp = target;
    tmp += ".tmp" + std::to_string(::getpid());
    return tmp;
}

}  // namespace

std::expected<void, IoError> write_file_atomically(const std::filesystem::path& target, const StreamWriter& write) {
    const auto tmp = temporary_beside(target);
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return std::unexpected(IoError{"cannot create " + tmp.string() + ": " + std::strerror(errno)});
        // A writer that returns false skips the flush and fails the whole write.
        ok = write(out) && out.flush();
        // Closing can still report an error, so the stream is checked once more afterwards; the
        // file must also be closed before it is renamed or removed.
        out.close();
        ok = ok && !out.fail();
    }
    std::error_code ec;
    if (!ok) {
        // The error code overload does not throw, so the caller gets the write error even if the
        // removal fails.
        std::filesystem::remove(tmp, ec);
        return std::unexpected(IoError{"write failed: " + target.string()});
    }
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return std::unexpected(IoError{"cannot replace " + target.string()});
    }
    return {};
}

std::expected<void, IoError> read_file(const std::filesystem::path& source, const StreamReader& read) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return std::unexpected(IoError{"cannot open " + source.string()});
    if (!read(in)) return std::unexpected(IoError{"read failed: " + source.string()});
    return {};
}

}  // namespace torvex::quor

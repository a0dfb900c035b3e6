// Opening fuse files for the readers, and replacing them through a temporary file and a rename.
#include "engine/jedec/jedec_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace torvex {

namespace {

// Loads whole fuse files into memory for the JEDEC readers and puts changed contents back by way
// of a temporary file. write_file_ues_path joins the two halves: it reads, builds the new text in
// memory, and only then replaces the file. Loading fails with a result code, while
// replace_file_contents returns an error text, empty on success. errno_text reads errno, so it
// must run before any call that could change it.
std::string errno_text(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Permissions for the new file: the old file's, or what a plain create would give under the umask.
mode_t mode_for(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // The umask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

EngineResult load_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::error_code ec;
    // A stream may open a directory without complaint and fail only when read, so directories are
    // turned away first.
    if (std::filesystem::is_directory(path, ec)) return result::kFileNotFound;
    std::ifstream in(path, std::ios::binary);
    if (!in) return result::kFileNotFound;
    // Read straight into the vector in large blocks; the file's size is only a hint.
    std::size_t block = 65536;
    // The extra byte lets one read reach the end of the file: for 100000 bytes the block is
    // 100001, the read comes up short and the loop ends after one pass.
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec) block = std::max<std::size_t>(block, size + 1);
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + block);
        in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(block));
        // Cuts the vector back to what was really read, so a short last block leaves no zero bytes
        // at the end.
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    // Reaching the end sets the eof and fail bits, which is the normal way out of the loop. Only
    // the bad bit means a read error, and then no partial contents are handed on.
    if (in.bad()) {
        bytes.clear();
        return result::kFileNotFound;
    }
    return result::kOk;
}

std::string replace_file_contents(const std::string& path, std::string_view contents) {
    const std::filesystem::path target(path);
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // The temporary file sits in the target's own directory because rename cannot move a file
    // between file systems.
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp overwrites the six X's in place, so from here on temp holds the real name that later
    // steps unlink or rename.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno_text("cannot create a temporary file beside", path);
    auto fail = [&](const char* what) {
        // The text is made before close and unlink, which may change errno.
        std::string text = errno_text(what, temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return text;
    };
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkstemp creates the file with mode 0600, so the wanted permissions are set before the file
    // takes the target's name.
    if (::fchmod(fd, mode_for(path)) != 0) return fail("cannot set the permissions of");
    // Flushed before the rename, so that a crash cannot leave the target's name on data that never
    // reached the disk.
    if (::fsync(fd) != 0) return fail("cannot flush");
    if (::close(fd) != 0) {
        // fail is not used from here on, because it would close the descriptor a second time.
        std::string text = errno_text("cannot close", temp);
        ::unlink(temp.c_str());
        return text;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string text = errno_text("cannot rename the temporary file onto", path);
        ::unlink(temp.c_str());
        return text;
    }
    return {};
}

JedecRead read_jedec_path(const std::string& path, ChainKind chain) {
    std::vector<std::uint8_t> bytes;
    if (const EngineResult r = load_file_bytes(path, bytes); r != result::kOk) return JedecRead{.result = r, .image = {}};
    return read_jedec_file(bytes, chain);
}

JedecRead read_and_check_jedec_path(const std::string& path, const DeviceEntry& target, ChainKind chain) {
    std::vector<std::uint8_t> bytes;
    if (const EngineResult r = load_file_bytes(path, bytes); r != result::kOk) return JedecRead{.result = r, .image = {}};
    return read_and_check_jedec_file(bytes, target, chain);
}

UesFileRead read_file_ues_path(const std::string& path, UesForm form) {
    std::vector<std::uint8_t> bytes;
    if (const EngineResult r = load_file_bytes(path, bytes); r != result::kOk) {
        UesFileRead failed;
        failed.result = r;
        return failed;
    }
    return read_file_ues(bytes, form);
}

EngineResult write_file_ues_path(const std::string& path, std::string_view text, UesForm form, const std::tm& created) {
    UesFileRead read = read_file_ues_path(path, form);
    if (read.result != result::kOk) return read.result;
    std::ostringstream out;
    if (const EngineResult r = write_file_ues(out, read, text, form, created); r != result::kOk) return r;
    if (!replace_file_contents(path, out.str()).empty()) return result::kFileNotFound;
    return result::kOk;
}

}  // namespace torvex

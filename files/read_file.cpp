// Reading a named file whole, in large blocks straight into the vector.
#include "files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>
#include <spanstream>

#include "files/internal/system.h"

namespace torvex::files {

namespace {

std::string failure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Every byte up to the end of the file or to `most`, read into the room the vector has; when none is left
// it grows by `block` at first and then doubles, never past `most`. With `stop_at_nul`, the reading also
// stops after the read that brought a NUL byte. 0 or the errno of the failure.
int read_all(int fd, std::size_t block, std::size_t most, bool stop_at_nul, std::vector<std::uint8_t>& bytes) {
    for (;;) {
        if (bytes.size() >= most) return 0;
        if (bytes.size() == bytes.capacity())
            bytes.reserve(std::min(most, std::max(bytes.size() + block, 2 * bytes.size())));
        const std::size_t had = bytes.size();
        const std::size_t room = std::min(bytes.capacity(), most) - had;
        bytes.resize(had + room);
        const ssize_t n = internal::system().read(fd, bytes.data() + had, room);
        bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0) return 0;
        if (stop_at_nul && n > 0 && std::memchr(bytes.data() + had, 0, static_cast<std::size_t>(n))) return 0;
        if (n < 0 && errno != EINTR) return errno;
    }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path) {
    return read_file_bytes(path, ReadLimit{.bytes = SIZE_MAX - 1, .kind = "a file"});
}

std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path,
                                                                      const ReadLimit& limit) {
    auto& system = internal::system();
    const int fd = system.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(failure("cannot open", path, errno));
    struct stat st {};
    if (system.fstat(fd, &st) != 0) {
        const int error = errno;
        system.close(fd);
        return std::unexpected(failure("cannot read", path, error));
    }
    if (S_ISDIR(st.st_mode)) {
        system.close(fd);
        return std::unexpected("cannot read " + path.string() + ": it is a directory");
    }
    // The file's size is only a hint (the file may change while it is read, a pipe has none); one byte
    // more than it lets the read that finds the end come without growing the vector again.
    const std::size_t size_hint = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 0;
    const std::size_t most = limit.bytes + 1;  // one byte past the limit tells a file that is too long
    const std::size_t block = std::min(most, std::max<std::size_t>(65536, size_hint));
    std::vector<std::uint8_t> bytes;
    const int error = read_all(fd, block, most, limit.text, bytes);
    system.close(fd);
    if (error != 0) return std::unexpected(failure("cannot read", path, error));
    if (limit.text)
        if (const void* nul = std::memchr(bytes.data(), 0, bytes.size()))
            return std::unexpected("cannot read " + path.string() + ": " + std::string(limit.kind) +
                                   " is text, but byte " +
                                   std::to_string(static_cast<const std::uint8_t*>(nul) - bytes.data()) + " is a NUL");
    if (bytes.size() > limit.bytes)
        return std::unexpected("cannot read " + path.string() + ": " + std::string(limit.kind) + " may hold at most " +
                               std::to_string(limit.bytes) + " bytes");
    return bytes;
}

std::expected<void, std::string> read_file(const std::filesystem::path& path, const ContentsReader& read) {
    return read_file(path, ReadLimit{.bytes = SIZE_MAX - 1, .kind = "a file"}, read);
}

std::expected<void, std::string> read_file(const std::filesystem::path& path, const ReadLimit& limit,
                                           const ContentsReader& read) {
    const auto bytes = read_file_bytes(path, limit);
    if (!bytes) return std::unexpected(bytes.error());
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!read(in)) return std::unexpected("cannot read " + path.string() + ": its contents are not readable");
    return {};
}

}  // namespace torvex::files

namespace torvex::files {

bool read_line(std::istream& in, std::string& line, std::size_t most, bool& too_long) {
    line.clear();
    too_long = false;
    std::streambuf* buffer = in.rdbuf();
    using traits = std::char_traits<char>;
    for (;;) {
        const traits::int_type c = buffer == nullptr ? traits::eof() : buffer->sbumpc();
        if (traits::eq_int_type(c, traits::eof())) {
            in.setstate(std::ios::eofbit);
            if (line.empty()) in.setstate(std::ios::failbit);
            return !line.empty();
        }
        if (traits::to_char_type(c) == '\n') return true;
        if (line.size() == most) {
            too_long = true;
            return true;
        }
        line.push_back(traits::to_char_type(c));
    }
}

}  // namespace torvex::files

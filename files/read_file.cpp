// Reading a named file whole, in large blocks straight into the vector.
#include "files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>
#include <map>
#include <spanstream>

#include "files/internal/system.h"

namespace torvex::files {

namespace {

std::string failure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

WaitStop g_wait_stop = nullptr;
// The inputs read once (InputsReadOnce), by the name they were read under.
std::map<std::string, std::vector<std::uint8_t>>* g_read_once = nullptr;

// How long one wait for input lasts before the stop test is asked again.
constexpr int kWaitSliceMs = 100;

// Until `fd` (opened without blocking) has bytes or its end to give. 0, or ECANCELED when the stop test
// ended the wait, or the errno of the failure.
// Bytes already there are read even after a stop; a stop is asked about only where the read would wait.
int wait_for_input(int fd) {
    for (int slice = 0;; slice = kWaitSliceMs) {
        short events = 0;
        const int n = internal::system().poll(fd, POLLIN, slice, &events);
        if (n > 0) return 0;
        if (n < 0 && errno != EINTR) return errno;
        if (internal::asked_to_stop()) return ECANCELED;
    }
}

// Every byte up to the end of the file or to `most`, read into the room the vector has (up to `block` at
// first, then up to twice what was read: the room is zeroed before each read); when none is left it grows
// by `block` at first and then doubles, never past `most`. With `stop_at_nul`, the reading also stops after
// the read that brought a NUL byte. 0 or the errno of the failure.
// A file that is no regular one (`waits`) is waited for before each read: it was opened without blocking,
// so that a FIFO with no writer does not hold the program where no stop can reach it.
int read_all(int fd, std::size_t block, std::size_t most, bool stop_at_nul, bool waits,
             std::vector<std::uint8_t>& bytes) {
    for (;;) {
        if (bytes.size() >= most) return 0;
        if (bytes.size() == bytes.capacity())
            bytes.reserve(std::min(most, std::max(bytes.size() + block, 2 * bytes.size())));
        const std::size_t had = bytes.size();
        const std::size_t room = std::min({bytes.capacity(), most, had < block ? block : 2 * had}) - had;
        if (waits)
            if (const int error = wait_for_input(fd); error != 0) {
                bytes.resize(had);
                return error;
            }
        bytes.resize(had + room);
        const ssize_t n = internal::system().read(fd, bytes.data() + had, room);
        bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0) return 0;
        if (stop_at_nul && n > 0 && std::memchr(bytes.data() + had, 0, static_cast<std::size_t>(n))) return 0;
        if (n < 0 && errno != EINTR && errno != EAGAIN) return errno;
    }
}

// The checks of `limit` on bytes read whole (or one past the limit).
std::expected<void, std::string> within(const std::filesystem::path& path, const ReadLimit& limit,
                                        const std::vector<std::uint8_t>& bytes) {
    if (limit.text)
        if (const void* nul = std::memchr(bytes.data(), 0, bytes.size()))
            return std::unexpected("cannot read " + path.string() + ": " + std::string(limit.kind) +
                                   " is text, but byte " +
                                   std::to_string(static_cast<const std::uint8_t*>(nul) - bytes.data()) + " is a NUL");
    if (bytes.size() > limit.bytes)
        return std::unexpected("cannot read " + path.string() + ": " + std::string(limit.kind) + " may hold at most " +
                               std::to_string(limit.bytes) + " bytes");
    return {};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path) {
    return read_file_bytes(path, ReadLimit{.bytes = SIZE_MAX - 1, .kind = "a file"});
}

std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path,
                                                                      const ReadLimit& limit) {
    std::vector<std::uint8_t> bytes;
    if (auto read = read_file_bytes(path, limit, bytes); !read) return std::unexpected(read.error());
    return bytes;
}

std::expected<void, std::string> read_file_bytes(const std::filesystem::path& path, const ReadLimit& limit,
                                                 std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (g_read_once != nullptr)
        if (const auto held = g_read_once->find(path.string()); held != g_read_once->end()) {
            if (auto fits = within(path, limit, held->second); !fits) return std::unexpected(fits.error());
            bytes = held->second;
            return {};
        }
    auto& system = internal::system();
    // Opening never blocks (a FIFO with no writer yet opens at once); the reading waits where it must.
    const int fd = system.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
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
    // The file's size is only a hint (the file may change while it is read, a pipe has none, a file of
    // /proc shows 0); one byte more than it lets the read that finds the end come without growing the
    // vector again.
    const bool regular = S_ISREG(st.st_mode);
    const std::size_t size_hint = regular ? static_cast<std::size_t>(st.st_size) + 1 : 0;
    const std::size_t most = limit.bytes + 1;  // one byte past the limit tells a file that is too long
    const std::size_t block = std::min(most, std::max<std::size_t>(regular ? 4096 : 65536, size_hint));
    const int error = read_all(fd, block, most, limit.text, !regular, bytes);
    system.close(fd);
    const auto failed = [&bytes](std::string text) {
        bytes.clear();
        return std::unexpected(std::move(text));
    };
    if (error == ECANCELED) return failed("stopped while waiting for " + path.string());
    if (error != 0) return failed(failure("cannot read", path, error));
    if (auto fits = within(path, limit, bytes); !fits) return failed(fits.error());
    if (!regular && g_read_once != nullptr) (*g_read_once)[path.string()] = bytes;
    return {};
}

void set_wait_stop(WaitStop stop) {
    g_wait_stop = stop;
}

bool wait_until_readable(int fd) {
    return wait_for_input(fd) != ECANCELED;
}

bool internal::asked_to_stop() {
    return g_wait_stop != nullptr && g_wait_stop();
}

InputsReadOnce::InputsReadOnce() {
    g_read_once = new std::map<std::string, std::vector<std::uint8_t>>();
}

InputsReadOnce::~InputsReadOnce() {
    delete g_read_once;
    g_read_once = nullptr;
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

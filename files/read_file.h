// Reading a named file whole, for the readers that take bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace torvex::files {

// The most a reader takes of a file of its format, and what such a file is called in the error text.
struct ReadLimit {
    std::size_t bytes;
    std::string_view kind;  // e.g. "a fuse file"
    // A text format whose reader refuses a NUL byte anyway: reading stops at the first one, so that a
    // device that never ends (/dev/zero, /dev/urandom) is refused at once instead of at a large limit.
    bool text = false;
};

// The file's bytes; the error text names the file and the reason (a directory is refused).
std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path);
// The same, but reading stops one byte past `limit` (a device or a FIFO that never ends included): a longer
// file is refused with "cannot read PATH: a fuse file may hold at most N bytes"; a text one holding a NUL
// byte with "cannot read PATH: an SVF file is text, but byte N is a NUL".
std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path,
                                                                      const ReadLimit& limit);
// The same into `bytes`, whose room is used again (a reader of many files keeps one buffer instead of
// having the memory returned to the system and faulted in again for each file); empty after a failure.
std::expected<void, std::string> read_file_bytes(const std::filesystem::path& path, const ReadLimit& limit,
                                                 std::vector<std::uint8_t>& bytes);

// What ends a read that waits for input that may never come (a FIFO no program writes to yet, a pipe, a
// terminal): asked about ten times a second while such a read waits; true ends the read with "stopped
// while waiting for PATH". A program that takes stop signals installs its test once; without one such a
// read waits as long as it takes.
using WaitStop = bool (*)() noexcept;
void set_wait_stop(WaitStop stop);

// Waits until `fd` has bytes (or its end) to give, the stop test asked as a read's wait asks it: false when
// the stop ended the wait. For a line a person is to type on a terminal.
bool wait_until_readable(int fd);

// While one lives, an input that is no regular file (a FIFO, a pipe such as `<(...)` or /dev/stdin, a
// device) is read only once: a later read of the same name gives the bytes of the first. So every part of
// a command may read its inputs by name, and an input that can be read only once is still read whole by
// each. A regular file is read again each time (it may have been rewritten in between). One at a time.
class InputsReadOnce {
public:
    InputsReadOnce();
    ~InputsReadOnce();
    InputsReadOnce(const InputsReadOnce&) = delete;
    InputsReadOnce& operator=(const InputsReadOnce&) = delete;
};

// Reads the contents from the given stream; false when they are not what it reads (its own reason is the
// caller's to keep).
using ContentsReader = std::function<bool(std::istream&)>;
// The file's bytes, read whole, handed to `read` as a stream.
std::expected<void, std::string> read_file(const std::filesystem::path& path, const ContentsReader& read);
std::expected<void, std::string> read_file(const std::filesystem::path& path, const ReadLimit& limit,
                                           const ContentsReader& read);

// One line from `in` into `line` (without its '\n'), read no further than `most` characters: false at the
// end of the input; a longer line sets `too_long` and leaves the rest of it unread.
bool read_line(std::istream& in, std::string& line, std::size_t most, bool& too_long);

}  // namespace torvex::files

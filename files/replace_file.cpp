// A file replaced through a temporary file of its own beside it: write, fsync, permissions, rename.
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <streambuf>

#include "files/internal/system.h"

namespace torvex::files {

using internal::system;

namespace {

// The temporary file's name is "." + the target's name + ".XXXXXX"; a long name is cut so that the
// temporary one still fits the 255 bytes a directory entry may hold.
constexpr std::size_t kKeptNameBytes = 200;

std::string failure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// All of `size` bytes, through short writes and interrupted ones; 0 or the errno of the failure.
int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = system().write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Permissions for the new file: the old file's, or what a plain create would give under the umask (umask
// cannot fail, so it stays outside the system-call seam).
mode_t mode_for(const std::filesystem::path& target) {
    struct stat st {};
    if (system().stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the rename itself last through a crash; a directory that cannot be synced changes nothing.
void sync_directory(const std::filesystem::path& dir) {
    const int fd = system().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    system().fsync(fd);
    system().close(fd);
}

// A buffered output stream onto the temporary file's descriptor; the first failed write is kept.
class DescriptorBuffer final : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    // Writes what is buffered; 0 or the errno of the first failure.
    int drain() {
        if (error_ == 0 && pbase() != pptr())
            error_ = write_all(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_;
    }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (drain() != 0) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        // Large pieces go straight to the file instead of through the buffer.
        if (size < static_cast<std::streamsize>(buffer_.size())) return std::streambuf::xsputn(data, size);
        if (drain() != 0) return 0;
        error_ = write_all(fd_, data, static_cast<std::size_t>(size));
        return error_ == 0 ? size : 0;
    }
    int sync() override { return drain() == 0 ? 0 : -1; }

private:
    int fd_;
    int error_ = 0;
    std::array<char, 65536> buffer_{};
};

}  // namespace

struct FileReplacement::State {
    State(std::filesystem::path target_path, std::filesystem::path temporary_path, int descriptor)
        : target(std::move(target_path)),
          temporary(std::move(temporary_path)),
          fd(descriptor),
          buffer(fd),
          stream(&buffer) {}

    // Closes and removes the temporary file if it is still there.
    void drop() {
        if (fd < 0) return;
        system().close(fd);
        fd = -1;
        system().unlink(temporary.c_str());
        stream.setstate(std::ios::badbit);
    }

    std::filesystem::path target;
    std::filesystem::path temporary;
    int fd;
    DescriptorBuffer buffer;
    std::ostream stream;
};

FileReplacement::FileReplacement(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileReplacement::FileReplacement(FileReplacement&&) noexcept = default;
FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        abandon();
        state_ = std::move(other.state_);
    }
    return *this;
}
FileReplacement::~FileReplacement() {
    abandon();
}

std::expected<FileReplacement, std::string> FileReplacement::begin(const std::filesystem::path& target) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::unexpected("cannot replace " + target.string() + ": no file name");
    if (struct stat st{}; system().stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return std::unexpected(failure("cannot replace", target, EISDIR));
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string pattern = (dir / ("." + name.substr(0, kKeptNameBytes) + ".XXXXXX")).string();
    const int fd = system().make_temporary(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(failure("cannot create a temporary file beside", target, errno));
    return FileReplacement(std::make_unique<State>(target, std::filesystem::path(pattern), fd));
}

std::ostream& FileReplacement::out() {
    return state_->stream;
}

const std::filesystem::path& FileReplacement::target() const {
    return state_->target;
}

std::expected<void, std::string> FileReplacement::commit() {
    State& s = *state_;
    if (s.fd < 0)
        return std::unexpected("cannot replace " + s.target.string() + ": the replacement was already finished");
    auto fail = [&s](const char* what, int error) {
        std::string text = failure(what, s.target, error);
        s.drop();
        return std::unexpected(std::move(text));
    };
    s.stream.flush();
    if (const int error = s.buffer.drain(); error != 0) return fail("cannot write", error);
    if (!s.stream) return fail("cannot write", EIO);
    if (system().fchmod(s.fd, mode_for(s.target)) != 0) return fail("cannot set the permissions for", errno);
    if (system().fsync(s.fd) != 0) return fail("cannot flush", errno);
    const int fd = s.fd;
    s.fd = -1;
    s.stream.setstate(std::ios::badbit);  // nothing more reaches the file once it is finished
    if (system().close(fd) != 0) {
        const int error = errno;
        system().unlink(s.temporary.c_str());
        return std::unexpected(failure("cannot close the new", s.target, error));
    }
    if (system().rename(s.temporary.c_str(), s.target.c_str()) != 0) {
        const int error = errno;
        system().unlink(s.temporary.c_str());
        return std::unexpected(failure("cannot rename the temporary file onto", s.target, error));
    }
    sync_directory(s.temporary.parent_path());
    return {};
}

void FileReplacement::abandon() {
    if (state_) state_->drop();
}

std::expected<void, std::string> replace_file(const std::filesystem::path& target, std::string_view contents) {
    auto replacement = FileReplacement::begin(target);
    if (!replacement) return std::unexpected(replacement.error());
    replacement->out().write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return replacement->commit();
}

std::expected<void, std::string> replace_file(const std::filesystem::path& target, const ContentsWriter& write) {
    auto replacement = FileReplacement::begin(target);
    if (!replacement) return std::unexpected(replacement.error());
    // A stream the disk refused is told by commit(), which never renames a failed stream into place.
    if (write(replacement->out()) || !replacement->out()) return replacement->commit();
    replacement->abandon();
    return std::unexpected("cannot write " + target.string() + ": the new contents could not be made");
}

}  // namespace torvex::files

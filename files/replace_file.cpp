// An output written by its kind: through a temporary file renamed into place, rewritten in place, or
// straight onto a device, a FIFO or a standard stream.
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "files/file_lock.h"
#include "files/internal/descriptor_buffer.h"
#include "files/internal/system.h"
#include "files/output_target.h"
#include "files/temporary_files.h"

namespace torvex::files {

using internal::DescriptorBuffer;
using internal::system;
using internal::write_all;

namespace {

// The temporary file's name is "." + the target's name + ".XXXXXX"; a long name is cut so that the
// temporary one still fits the 255 bytes a directory entry may hold.
constexpr std::size_t kKeptNameBytes = 200;

std::string failure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// How the written contents reach the target.
enum class Way {
    rename,    // a temporary file renamed over the target (a new or replaced file)
    in_place,  // a temporary file copied into the target, which keeps its inode and links
    direct,    // the target's own descriptor (a device or a FIFO)
    standard,  // standard output or standard error: written, never closed
};

// Gives the temporary file the old file's owner and group where the user may (root may; others may
// keep the group when they belong to it), and returns the mode to set on it: the old file's, without
// the set-id bits of an owner or group that could not be kept; a plain create's under the umask when
// there was no file (umask cannot fail, so it stays outside the system-call seam).
mode_t keep_owner(int fd, const std::optional<struct stat>& existing) {
    if (!existing) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }
    mode_t mode = existing->st_mode & 07777;
    struct stat now {};
    if (system().fstat(fd, &now) != 0) return mode & ~mode_t{S_ISUID | S_ISGID};
    if (now.st_uid == existing->st_uid && now.st_gid == existing->st_gid) return mode;
    if (system().fchown(fd, existing->st_uid, existing->st_gid) == 0) return mode;
    if (system().fchown(fd, static_cast<uid_t>(-1), existing->st_gid) == 0) return mode & ~mode_t{S_ISUID};
    return mode & ~mode_t{S_ISUID | S_ISGID};
}

// Makes the rename itself last through a crash; a directory that cannot be synced changes nothing.
void sync_directory(const std::filesystem::path& dir) {
    const int fd = system().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    system().fsync(fd);
    system().close(fd);
}

// Copies the finished temporary file into the hard-linked target: room reserved first, so that a full
// disk is found before a byte of the old contents is overwritten. 0 or the errno of the failure.
int copy_in_place(int from, const std::filesystem::path& target) {
    const off_t length = system().lseek(from, 0, SEEK_END);
    if (length < 0 || system().lseek(from, 0, SEEK_SET) != 0) return errno;
    const int to = system().open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (to < 0) return errno;
    int error = length > 0 ? system().allocate(to, 0, length) : 0;
    // A file system that cannot reserve room (EOPNOTSUPP) is written without.
    if (error == EOPNOTSUPP || error == EINVAL) error = 0;
    std::vector<char> block(65536);
    while (error == 0) {
        const ssize_t n = system().read(from, block.data(), block.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        error = write_all(to, block.data(), static_cast<std::size_t>(n));
    }
    if (error == 0 && system().ftruncate(to, length) != 0) error = errno;
    if (error == 0 && system().fsync(to) != 0) error = errno;
    if (system().close(to) != 0 && error == 0) error = errno;
    return error;
}

// A FIFO's write end once a program reads it: tried without blocking every 100 ms, with the stop test
// asked in between (a blocking open would be restarted after a signal, and never end without a reader).
// The descriptor; -1 with errno; -2 when the stop test ended the wait.
int open_fifo_for_writing(const std::filesystem::path& path) {
    for (;;) {
        const int probe = system().open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
        if (probe >= 0) {
            // A reader is there: the blocking open returns at once, and the writes then wait as writes do.
            const int fd = system().open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
            const int error = errno;
            system().close(probe);
            errno = error;
            return fd;
        }
        if (errno != ENXIO && errno != EINTR) return -1;
        if (internal::asked_to_stop()) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

struct FileReplacement::State {
    State(std::filesystem::path target_path, std::filesystem::path written_path, std::filesystem::path temporary_path,
          int descriptor, int listed_slot, Way way_of_writing, mode_t mode_to_set)
        : target(std::move(target_path)),
          written(std::move(written_path)),
          temporary(std::move(temporary_path)),
          fd(descriptor),
          slot(listed_slot),
          way(way_of_writing),
          mode(mode_to_set),
          buffer(fd),
          stream(&buffer) {}
    ~State() { forget(); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Closes and removes the temporary file if it is still there.
    void drop() {
        if (fd < 0) return;
        if (way != Way::standard) system().close(fd);
        fd = -1;
        if (!temporary.empty()) system().unlink(temporary.c_str());
        forget();
        stream.setstate(std::ios::badbit);
    }

    // The temporary file is renamed into place or removed: an ending program has nothing to remove.
    void forget() {
        internal::forget_temporary(slot);
        slot = -1;
    }

    std::filesystem::path target;     // as the caller named it
    std::filesystem::path written;    // the file really written (a link's end)
    std::filesystem::path temporary;  // empty when written directly
    int fd;
    int slot;  // in the list of temporary files (files/temporary_files.h), or -1
    Way way;
    mode_t mode;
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

std::expected<FileReplacement, std::string> FileReplacement::begin(const std::filesystem::path& target, Dash dash) {
    if (dash != Dash::file && target == "-") {
        const int fd = dash == Dash::standard_output ? STDOUT_FILENO : STDERR_FILENO;
        return FileReplacement(std::make_unique<State>(target, target, "", fd, -1, Way::standard, 0));
    }
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::unexpected("cannot replace " + target.string() + ": no file name");
    auto resolved = resolve_output(target);
    if (!resolved) return std::unexpected(resolved.error());
    const std::filesystem::path& path = resolved->path;
    if (resolved->kind == OutputKind::written_to) {
        const bool fifo = resolved->existing && S_ISFIFO(resolved->existing->st_mode);
        const int fd =
            fifo ? open_fifo_for_writing(path) : system().open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0);
        if (fd == -2) return std::unexpected("stopped while waiting for a reader of " + target.string());
        if (fd < 0) return std::unexpected(failure("cannot open", target, errno));
        return FileReplacement(std::make_unique<State>(target, path, "", fd, -1, Way::direct, 0));
    }
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (dir / ("." + path.filename().string().substr(0, kKeptNameBytes) + ".XXXXXX")).string();
    const auto [fd, slot] = internal::make_registered_temporary(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(failure("cannot create a temporary file beside", target, errno));
    const Way way = resolved->kind == OutputKind::in_place ? Way::in_place : Way::rename;
    const mode_t mode = way == Way::rename ? keep_owner(fd, resolved->existing) : 0;
    return FileReplacement(std::make_unique<State>(target, path, std::filesystem::path(pattern), fd, slot, way, mode));
}

std::ostream& FileReplacement::out() {
    return state_->stream;
}

const std::filesystem::path& FileReplacement::target() const {
    return state_->target;
}

void FileReplacement::start_writeback() {
    State& s = *state_;
    if (s.fd < 0 || s.way == Way::direct || s.way == Way::standard) return;
    s.stream.flush();
    if (s.buffer.drain() == 0) system().start_writeback(s.fd);
}

std::expected<void, std::string> FileReplacement::commit() {
    return finish(nullptr);
}

std::expected<void, std::string> FileReplacement::commit(FileLock& keep_locked) {
    return finish(&keep_locked);
}

std::expected<void, std::string> FileReplacement::finish(FileLock* keep_locked) {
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
    if (s.way == Way::standard) {
        s.drop();
        return {};
    }
    if (s.way == Way::rename && system().fchmod(s.fd, s.mode) != 0)
        return fail("cannot set the permissions for", errno);
    if (s.way != Way::direct && system().fsync(s.fd) != 0) return fail("cannot flush", errno);
    if (s.way == Way::in_place) {
        const int error = [&s] {
            const internal::InPlaceRewrite rewrite;  // a program asked to end at once finishes this first
            return copy_in_place(s.fd, s.written);
        }();
        if (error != 0) return fail("cannot write", error);
        s.drop();
        return {};
    }
    // A device or a FIFO keeps its inode, and so its lock; a renamed file takes the lock with it.
    int new_lock = -1;
    if (keep_locked && s.way == Way::rename) {
        if (system().flock(s.fd, LOCK_EX | LOCK_NB) != 0) return fail("cannot lock the new", errno);
        new_lock = system().duplicate(s.fd);
        if (new_lock < 0) return fail("cannot lock the new", errno);
    }
    const int fd = s.fd;
    s.fd = -1;
    s.stream.setstate(std::ios::badbit);  // nothing more reaches the file once it is finished
    if (system().close(fd) != 0) {
        const int error = errno;
        if (new_lock >= 0) system().close(new_lock);
        if (!s.temporary.empty()) system().unlink(s.temporary.c_str());
        s.forget();
        return std::unexpected(
            failure(s.way == Way::direct ? "cannot write" : "cannot close the new", s.target, error));
    }
    if (s.way == Way::direct) return {};
    const bool renamed = system().rename(s.temporary.c_str(), s.written.c_str()) == 0;
    const int error = errno;
    if (!renamed) system().unlink(s.temporary.c_str());
    s.forget();
    if (!renamed) {
        if (new_lock >= 0) system().close(new_lock);
        return std::unexpected(failure("cannot rename the temporary file onto", s.target, error));
    }
    if (new_lock >= 0) *keep_locked = FileLock(new_lock);
    sync_directory(s.temporary.parent_path());
    return {};
}

void FileReplacement::abandon() {
    if (state_) state_->drop();
}

std::expected<void, std::string> replace_file(const std::filesystem::path& target, std::string_view contents,
                                              Dash dash) {
    auto replacement = FileReplacement::begin(target, dash);
    if (!replacement) return std::unexpected(replacement.error());
    replacement->out().write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return replacement->commit();
}

std::expected<void, std::string> replace_file(const std::filesystem::path& target, const ContentsWriter& write,
                                              Dash dash) {
    auto replacement = FileReplacement::begin(target, dash);
    if (!replacement) return std::unexpected(replacement.error());
    // A stream the disk refused is told by commit(), which never renames a failed stream into place.
    if (write(replacement->out()) || !replacement->out()) return replacement->commit();
    replacement->abandon();
    return std::unexpected("cannot write " + target.string() + ": the new contents could not be made");
}

}  // namespace torvex::files

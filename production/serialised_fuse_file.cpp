// The serialised copy of a fuse file: read_file_ues and write_file_ues over the file's bytes, into a memfd.
#include "production/serialised_fuse_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <sstream>
#include <utility>

#include "jedec/creation_date.h"
#include "jedec/jedec_files.h"

namespace torvex::production {

// Loads a fuse file, rewrites its UES in memory and puts the resulting text in an anonymous memory
// file owned by one object. make takes the steps in order, and a failed step returns its reason
// before the next begins. path_ names the descriptor through /proc/self/fd, so it can be opened
// only while the object holding that descriptor lives.
SerialisedFuseFile::SerialisedFuseFile(int fd) : fd_(fd), path_("/proc/self/fd/" + std::to_string(fd)) {}

// Leaves -1 behind, so the moved-from object closes nothing; the descriptor keeps its number, so
// the moved path still names it.
SerialisedFuseFile::SerialisedFuseFile(SerialisedFuseFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

SerialisedFuseFile& SerialisedFuseFile::operator=(SerialisedFuseFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held until now would leak if it were overwritten unclosed.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

SerialisedFuseFile::~SerialisedFuseFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<SerialisedFuseFile, std::string> SerialisedFuseFile::make(const std::string& source,
                                                                        std::string_view ues_text) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (load_file_bytes(source, bytes, &reason) != result::kOk) return std::unexpected(reason);
    UesFileRead read = read_file_ues(bytes, UesForm::hex);
    if (read.result != result::kOk)
        return std::unexpected(source + " is not a fuse file whose UES can be written (result " +
                               std::to_string(read.result) + ")");
    std::ostringstream text;
    if (write_file_ues(text, read, ues_text, UesForm::hex, local_time_now()) != result::kOk)
        return std::unexpected("the UES of " + source + " cannot be rewritten");
    const int fd = ::memfd_create("torvex-serialised", MFD_CLOEXEC);
    if (fd < 0) return std::unexpected(std::string("no memory file for the serialised fuse file"));
    // Owns the descriptor from here, so the early return below closes it.
    SerialisedFuseFile made(fd);
    const std::string contents = text.str();
    std::size_t written = 0;
    // write may take only part of the text, so each pass goes on from the count so far.
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n <= 0) return std::unexpected(std::string("the serialised fuse file cannot be written"));
        written += static_cast<std::size_t>(n);
    }
    // fd's offset is now at the end, but opening the path starts a new one at 0.
    return made;
}

}  // namespace torvex::production

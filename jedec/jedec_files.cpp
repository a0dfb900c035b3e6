// Opening fuse files for the readers, and the UES rewrite of a named file.
#include "jedec/jedec_files.h"

#include <sstream>

#include "files/read_file.h"
#include "files/replace_file.h"

namespace torvex {

namespace {

// A buffer that grew past this for a large file is let go after it.
constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 20;

// The bytes of the file being read by name, kept from read to read by each thread: a program reading the
// fuse files of a setup one after the other then does not hand the memory back to the system and fault
// it in again for every file. `read` takes the bytes (or is not called: the load's result comes back).
template <class Read>
auto with_file_bytes(const std::string& path, std::string* reason, Read&& read)
    -> decltype(read(std::span<const std::uint8_t>{})) {
    thread_local std::vector<std::uint8_t> bytes;
    using Result = decltype(read(std::span<const std::uint8_t>{}));
    Result done;
    if (const EngineResult r = load_file_bytes(path, bytes, reason); r != result::kOk)
        done.result = r;
    else
        done = read(std::span<const std::uint8_t>(bytes));
    bytes.clear();
    if (bytes.capacity() > kKeptBufferBytes) std::vector<std::uint8_t>().swap(bytes);
    return done;
}

}  // namespace

EngineResult load_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* reason) {
    if (auto read = files::read_file_bytes(path, kFuseFileLimit, bytes); !read) {
        if (reason != nullptr) *reason = read.error();
        return result::kFileNotFound;
    }
    return result::kOk;
}

JedecRead read_jedec_path(const std::string& path, ChainKind chain) {
    return with_file_bytes(path, nullptr,
                           [chain](std::span<const std::uint8_t> bytes) { return get_jedec_file(bytes, chain); });
}

JedecRead read_and_check_jedec_path(const std::string& path, const DeviceEntry& target, ChainKind chain) {
    return with_file_bytes(path, nullptr, [&target, chain](std::span<const std::uint8_t> bytes) {
        return read_and_check_jedec_file(bytes, target, chain);
    });
}

UesFileRead read_file_ues_path(const std::string& path, UesForm form, std::string* reason) {
    return with_file_bytes(path, reason,
                           [form](std::span<const std::uint8_t> bytes) { return read_file_ues(bytes, form); });
}

EngineResult write_file_ues_path(const std::string& path, std::string_view text, UesForm form, const std::tm& created) {
    UesFileRead read = read_file_ues_path(path, form);
    if (read.result != result::kOk) return read.result;
    return write_ues_over(path, std::move(read), text, form, created);
}

EngineResult write_ues_over(const std::string& path, UesFileRead read, std::string_view text, UesForm form,
                            const std::tm& created, std::string* written) {
    // Callers can come here with a read of their own, so its result is tested again before any
    // text is built.
    if (read.result != result::kOk) return read.result;
    std::ostringstream out;
    // Memory running out while the text is made is -20 from dl_win_down, not a file error.
    out.exceptions(std::ios::badbit);
    if (const EngineResult r = write_file_ues(out, read, text, form, created); r != result::kOk) return r;
    // Gives the same code as a failed read, so the result alone does not tell the two apart.
    if (!files::replace_file(path, out.str())) return result::kFileNotFound;
    // Set only after the replacement succeeded; on failure the caller's string keeps its old
    // value. Moving from the stream is fine because nothing uses it afterwards.
    if (written != nullptr) *written = std::move(out).str();
    return result::kOk;
}

}  // namespace torvex

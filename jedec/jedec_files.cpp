// Opening fuse files for the readers, and the UES rewrite of a named file.
#include "jedec/jedec_files.h"

#include <sstream>

#include "files/read_file.h"
#include "files/replace_file.h"

namespace torvex {

// Loads a named file whole into memory and hands the bytes to the parsers, passing the first
// result other than kOk straight back. The path readers get their bytes through load_file_bytes,
// which turns every read failure into kFileNotFound. A UES rewrite runs in three steps: read,
// build the new text in memory, replace the file.
EngineResult load_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* reason) {
    auto read = files::read_file_bytes(path, kFuseFileLimit);
    if (!read) {
        // A caller that reuses its vector must not find an earlier file's bytes in it after a
        // failure.
        bytes.clear();
        if (reason != nullptr) *reason = read.error();
        return result::kFileNotFound;
    }
    bytes = std::move(*read);
    return result::kOk;
}

JedecRead read_jedec_path(const std::string& path, ChainKind chain) {
    std::vector<std::uint8_t> bytes;
    if (const EngineResult r = load_file_bytes(path, bytes); r != result::kOk)
        return JedecRead{.result = r, .image = {}};
    return get_jedec_file(bytes, chain);
}

JedecRead read_and_check_jedec_path(const std::string& path, const DeviceEntry& target, ChainKind chain) {
    std::vector<std::uint8_t> bytes;
    if (const EngineResult r = load_file_bytes(path, bytes); r != result::kOk)
        return JedecRead{.result = r, .image = {}};
    return read_and_check_jedec_file(bytes, target, chain);
}

UesFileRead read_file_ues_path(const std::string& path, UesForm form, std::string* reason) {
    std::vector<std::uint8_t> bytes;
    if (const EngineResult r = load_file_bytes(path, bytes, reason); r != result::kOk) {
        UesFileRead failed;
        failed.result = r;
        return failed;
    }
    return read_file_ues(bytes, form);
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

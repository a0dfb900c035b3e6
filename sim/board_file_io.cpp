// The board files on disk: loading one (and the JEDEC files it names, beside it), and saving a board
// through a temporary file renamed into place.
#include <spanstream>

#include "files/read_file.h"
#include "files/replace_file.h"
#include "jedec/jedec_files.h"
#include "sim/board_file.h"

namespace torvex::sim {

// A JEDEC name that is not absolute is looked up in the folder of `file_name`, the same text that
// labels the errors. A bare file name has an empty parent path, so its JEDEC names resolve against
// the working directory.
std::expected<std::unique_ptr<SimulatedBoard>, BoardFileError> parse_board(std::istream& in,
                                                                           std::string_view file_name) {
    const std::filesystem::path base = std::filesystem::path(file_name).parent_path();
    // Holds `base` by reference, so the loader must not be kept beyond this call; the reader uses
    // it only while the description is being read.
    const JedecLoader loader = [&base](const std::string& name) {
        const std::filesystem::path path(name);
        return files::read_file_bytes(path.is_absolute() ? path : base / path, kFuseFileLimit);
    };
    auto description = read_board_description(in, file_name, loader);
    if (!description) return std::unexpected(description.error());
    return std::make_unique<SimulatedBoard>(std::move(*description));
}

std::expected<std::unique_ptr<SimulatedBoard>, BoardFileError> load_board_file(const std::filesystem::path& path) {
    const auto bytes = files::read_file_bytes(path, {.bytes = kBoardFileBytes, .kind = "a board file"});
    if (!bytes)
        return std::unexpected(BoardFileError{path.string(), 0, "cannot open the board file: " + bytes.error()});
    // The stream reads `bytes` in place, without a copy, so the buffer has to outlive the parsing.
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    auto board = parse_board(in, path.string());
    // Only a board that parsed is told its file; a refusal is passed on as it came.
    if (board) (*board)->set_file(path);
    return board;
}

std::vector<std::filesystem::path> board_fuse_files(const std::filesystem::path& path) {
    const auto bytes = files::read_file_bytes(path, {.bytes = kBoardFileBytes, .kind = "a board file"});
    if (!bytes) return {};
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const std::filesystem::path base = path.parent_path();
    std::vector<std::filesystem::path> named;
    const JedecLoader loader = [&](const std::string& name) {
        const std::filesystem::path file =
            std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : base / name;
        // The name is noted before its bytes are asked for, so a JEDEC file that cannot be read is
        // still listed. The description is thrown away: the reading is run for the calls it makes
        // to the loader.
        named.push_back(file);
        return files::read_file_bytes(file, kFuseFileLimit);
    };
    (void)read_board_description(in, path.string(), loader);
    return named;
}

std::expected<void, std::string> save_board_file(const SimulatedBoard& board, const std::filesystem::path& path,
                                                 files::FileLock* keep_locked) {
    auto replacement = files::FileReplacement::begin(path);
    if (!replacement) return std::unexpected(replacement.error());
    // The text goes to the replacement's stream, and the outcome of the commit is the result. A
    // null `keep_locked` selects the commit that takes no lock.
    write_board_description(replacement->out(), board.description());
    return keep_locked ? replacement->commit(*keep_locked) : replacement->commit();
}

}  // namespace torvex::sim

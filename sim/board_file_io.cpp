// The board files on disk: loading one (and the JEDEC files it names, beside it), and saving a board
// through a temporary file renamed into place.
#include <fstream>

#include "files/read_file.h"
#include "files/replace_file.h"
#include "sim/board_file.h"

namespace torvex::sim {

std::expected<std::unique_ptr<SimulatedBoard>, BoardFileError> parse_board(std::istream& in,
                                                                           std::string_view file_name) {
    const std::filesystem::path base = std::filesystem::path(file_name).parent_path();
    const JedecLoader loader = [&base](const std::string& name) {
        const std::filesystem::path path(name);
        return files::read_file_bytes(path.is_absolute() ? path : base / path);
    };
    auto description = read_board_description(in, file_name, loader);
    if (!description) return std::unexpected(description.error());
    return std::make_unique<SimulatedBoard>(std::move(*description));
}

std::expected<std::unique_ptr<SimulatedBoard>, BoardFileError> load_board_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::unexpected(BoardFileError{path.string(), 0, "cannot open the board file"});
    auto board = parse_board(in, path.string());
    if (board) (*board)->set_file(path);
    return board;
}

std::expected<void, std::string> save_board_file(const SimulatedBoard& board, const std::filesystem::path& path) {
    auto replacement = files::FileReplacement::begin(path);
    if (!replacement) return std::unexpected(replacement.error());
    write_board_description(replacement->out(), board.description());
    return replacement->commit();
}

}  // namespace torvex::sim

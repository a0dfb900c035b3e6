// Reading a named file whole, in large blocks straight into the vector.
#include "files/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace torvex::files {

std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return std::unexpected("cannot read " + path.string() + ": it is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected("cannot open " + path.string() + ": " + std::strerror(errno));
    // The file's size is only a hint: the file may change while it is read.
    std::size_t block = 65536;
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec)
        block = std::max<std::size_t>(block, size + 1);
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + block);
        in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(block));
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    if (in.bad()) return std::unexpected("cannot read " + path.string());
    return bytes;
}

}  // namespace torvex::files

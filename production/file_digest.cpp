// SHA-256 through the Debian-packaged nettle library.
#include "production/file_digest.h"

#include <nettle/sha2.h>

#include <array>
#include <filesystem>

#include "files/read_file.h"

namespace torvex::production {

namespace {

// 256 << 20 is 268435456 bytes. The whole file is held in memory while it is hashed, so this limit
// bounds that buffer too.
constexpr files::ReadLimit kDigestLimit{.bytes = std::size_t{256} << 20, .kind = "a file to record"};

}  // namespace

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), bytes.data());
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // The high nibble goes first, so byte 0x0a becomes "0a"; 32 digest bytes give 64 characters.
    for (const std::uint8_t b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

std::expected<std::string, std::string> file_sha256(const std::string& path) {
    std::error_code ec;
    // Asked before the read, since opening a FIFO can block. With ec passed, a path that does not
    // exist gives false instead of an exception.
    if (!std::filesystem::is_regular_file(path, ec)) return std::unexpected(path + " is not a regular file");
    auto bytes = files::read_file_bytes(path, kDigestLimit);
    if (!bytes) return std::unexpected(bytes.error());
    return sha256_hex(*bytes);
}

}  // namespace torvex::production

// A byte stream to a cable's peer: a TCP connection to a JTAG server, or the in-process stand-in a test,
// a fuzzer or a benchmark puts in its place. The network cables speak their protocol over it.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace torvex {

struct LinkError {
    enum class Kind { closed, timeout, failed };
    Kind kind = Kind::failed;
    std::size_t received = 0;  // of what receive() waited for, before the error
    std::string text;          // the system's reason, for `failed`
};

class ByteLink {
public:
    virtual ~ByteLink() = default;
    // Sends every byte of `bytes`.
    virtual std::expected<void, LinkError> send(std::span<const char> bytes) = 0;
    // At least one byte and at most into.size(), within `timeout_ms`.
    virtual std::expected<std::size_t, LinkError> receive_some(std::span<char> into, int timeout_ms) = 0;
    // Where the peer is, as the messages name it ("127.0.0.1:2542").
    virtual std::string peer() const = 0;

    // Exactly into.size() bytes, each within `timeout_ms` of the one before.
    std::expected<void, LinkError> receive(std::span<char> into, int timeout_ms) {
        std::size_t got = 0;
        while (got < into.size()) {
            auto n = receive_some(into.subspan(got), timeout_ms);
            if (!n) {
                LinkError e = n.error();
                e.received = got;
                return std::unexpected(e);
            }
            got += *n;
        }
        return {};
    }
};

}  // namespace torvex

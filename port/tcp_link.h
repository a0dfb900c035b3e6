// A TCP connection as a ByteLink: connected with a time limit, Nagle off (the cables wait for each answer).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "port/byte_link.h"

namespace torvex {

class TcpLink final : public ByteLink {
public:
    // The error names the address and the reason ("cannot connect to HOST:PORT: Connection refused").
    static std::expected<std::unique_ptr<TcpLink>, std::string> connect(const std::string& host, std::uint16_t port,
                                                                        int timeout_ms);
    ~TcpLink() override;
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    std::expected<void, LinkError> send(std::span<const char> bytes) override;
    std::expected<std::size_t, LinkError> receive_some(std::span<char> into, int timeout_ms) override;
    std::string peer() const override { return peer_; }

private:
    TcpLink(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
    int fd_;
    std::string peer_;
};

}  // namespace torvex

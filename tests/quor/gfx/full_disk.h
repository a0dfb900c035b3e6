// A stream buffer that takes a given number of bytes and then refuses more, as a full disk does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <streambuf>

namespace torvex::quor::gfx {

class FullDisk : public std::streambuf {
public:
    explicit FullDisk(std::size_t room) : room_(room) {}

protected:
    int_type overflow(int_type c) override {
        if (room_ == 0) return traits_type::eof();
        --room_;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        const auto taken = std::min<std::streamsize>(n, static_cast<std::streamsize>(room_));
        room_ -= static_cast<std::size_t>(taken);
        return taken;
    }

private:
    std::size_t room_;
};

}  // namespace torvex::quor::gfx

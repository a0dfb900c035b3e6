// A buffered output stream onto a descriptor, for the file layer's writers; the first failed write is kept.
#pragma once

#include <array>
#include <cstddef>
#include <streambuf>

namespace torvex::files::internal {

// All of `size` bytes, through short writes and interrupted ones; 0 or the errno of the failure.
int write_all(int fd, const char* data, std::size_t size);

class DescriptorBuffer final : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    // Writes what is buffered; 0 or the errno of the first failure.
    int drain();
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override { return drain() == 0 ? 0 : -1; }

private:
    int fd_;
    int error_ = 0;
    std::array<char, 65536> buffer_{};
};

}  // namespace torvex::files::internal

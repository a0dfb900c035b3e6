// The file layer's buffered stream onto a descriptor.
#include "files/internal/descriptor_buffer.h"

#include <cerrno>

#include "files/internal/system.h"

namespace torvex::files::internal {

// Buffers output for a descriptor and writes it through write_all, which carries on after short or
// interrupted writes. The first error is kept in error_, and from then on nothing more is written.
int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = system().write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int DescriptorBuffer::drain() {
    if (error_ == 0 && pbase() != pptr()) error_ = write_all(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The buffer is emptied even after a failure, so its unwritten bytes are dropped.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (drain() != 0) return traits_type::eof();
    // An eof argument asks only for a flush; not_eof turns it into a value that means success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
    // Large pieces go straight to the file instead of through the buffer.
    if (size < static_cast<std::streamsize>(buffer_.size())) return std::streambuf::xsputn(data, size);
    // Buffered bytes go out first, to keep the output in order.
    if (drain() != 0) return 0;
    error_ = write_all(fd_, data, static_cast<std::size_t>(size));
    return error_ == 0 ? size : 0;
}

}  // namespace torvex::files::internal

// Test support: the file layer's system calls with one of them made to fail, as a full disk, a disk
// error or a rename across file systems would.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "files/internal/system_calls.h"

namespace torvex::test {

enum class FailingCall {
    make_temporary,  // the temporary file cannot be created (EACCES)
    short_write,     // the first write takes half its bytes, the next finds the disk full (ENOSPC)
    fsync,           // the contents cannot be flushed (EIO)
    close,           // the close reports a delayed write error (EIO)
    rename,          // the rename onto the target is refused (EXDEV)
    open,            // a file cannot be opened for reading (EACCES)
    read,            // a read fails (EIO)
};

constexpr std::string_view name_of(FailingCall call) {
    switch (call) {
        case FailingCall::make_temporary: return "make_temporary";
        case FailingCall::short_write: return "short_write";
        case FailingCall::fsync: return "fsync";
        case FailingCall::close: return "close";
        case FailingCall::rename: return "rename";
        case FailingCall::open: return "open";
        case FailingCall::read: return "read";
    }
    return "unknown";
}

// What strerror says for the errno the call fails with.
constexpr std::string_view reason_of(FailingCall call) {
    switch (call) {
        case FailingCall::make_temporary:
        case FailingCall::open: return "Permission denied";
        case FailingCall::short_write: return "No space left on device";
        case FailingCall::rename: return "Invalid cross-device link";
        case FailingCall::fsync:
        case FailingCall::close:
        case FailingCall::read: break;
    }
    return "Input/output error";
}

// Installed for its lifetime; counts the calls it made fail, so a test can tell that the operation it
// drives really wrote (or read) through the file layer.
class FailingSystemCalls final : public files::SystemCalls {
public:
    // The first `passed` calls of that kind succeed (the first fsync, say, of the two a write makes).
    explicit FailingSystemCalls(FailingCall call, int passed = 0) : call_(call), passed_(passed) {}

    int failures() const { return failures_; }

    int open(const char* path, int flags, mode_t mode) override {
        if (strikes(FailingCall::open)) return fail(EACCES);
        return SystemCalls::open(path, flags, mode);
    }
    int make_temporary(char* pattern, int flags) override {
        if (strikes(FailingCall::make_temporary)) return fail(EACCES);
        return SystemCalls::make_temporary(pattern, flags);
    }
    ssize_t read(int fd, void* data, std::size_t size) override {
        if (strikes(FailingCall::read)) return fail(EIO);
        return SystemCalls::read(fd, data, size);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        if (!wrote_short_ && !strikes(FailingCall::short_write)) return SystemCalls::write(fd, data, size);
        if (wrote_short_) return fail(ENOSPC);
        wrote_short_ = true;
        return SystemCalls::write(fd, data, size - size / 2);
    }
    int fsync(int fd) override {
        if (strikes(FailingCall::fsync)) return fail(EIO);
        return SystemCalls::fsync(fd);
    }
    int close(int fd) override {
        if (!strikes(FailingCall::close)) return SystemCalls::close(fd);
        SystemCalls::close(fd);  // the descriptor is gone either way, as after a real failed close
        return fail(EIO);
    }
    int rename(const char* from, const char* to) override {
        if (strikes(FailingCall::rename)) return fail(EXDEV);
        return SystemCalls::rename(from, to);
    }

private:
    // Whether this call of kind `call` is one to fail.
    bool strikes(FailingCall call) {
        if (call != call_) return false;
        if (passed_ == 0) return true;
        --passed_;
        return false;
    }
    int fail(int error) {
        ++failures_;
        errno = error;
        return -1;
    }

    FailingCall call_;
    int passed_;
    int failures_ = 0;
    bool wrote_short_ = false;
};

// Names a parameterised case after its failing call.
inline std::string failing_call_name(const ::testing::TestParamInfo<FailingCall>& info) {
    return std::string(name_of(info.param));
}

// A scoped set of failing calls: installed from construction to the end of the scope.
class FailingCallsInstalled {
public:
    explicit FailingCallsInstalled(FailingCall call, int passed = 0) : calls_(call, passed), installed_(calls_) {}
    int failures() const { return calls_.failures(); }

private:
    FailingSystemCalls calls_;
    files::SystemCallOverride installed_;
};

}  // namespace torvex::test

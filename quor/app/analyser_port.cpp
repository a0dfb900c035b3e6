// Port backends: nothing at all, or the Linux parallel-port driver.
#include "quor/app/analyser_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "quor/model/analyser_data.h"
#include "quor/model/settings_text.h"

namespace torvex::quor {
namespace {

// The index of the port whose data (offset 0) or control (offset 2) register this is, or -1.
int port_index(std::uint16_t address, int offset) {
    // With offset 2, the address kPortAddresses[1] + 2 gives 1. The index also selects the
    // descriptor in fds_ and the number in the device path.
    for (int k = 0; k < 3; ++k)
        if (address == kPortAddresses[k] + offset) return k;
    return -1;
}

// Each port's device is opened and claimed on first use; a port that cannot be opened is reported
// once and stays silent afterwards.
class PpdevAnalyserPort : public AnalyserPort {
public:
    // The stream is held by reference and must outlive the port, because warnings are written on
    // first use. The prefix is copied.
    PpdevAnalyserPort(std::ostream& warnings, std::string_view device_prefix)
        : warnings_(warnings), device_prefix_(device_prefix) {}
    ~PpdevAnalyserPort() override {
        for (int fd : fds_)
            if (fd >= 0) {
                ::ioctl(fd, PPRELEASE);
                ::close(fd);
            }
    }

    void write(std::uint16_t address, std::uint8_t value) override {
        // The address is matched before device() is called, so a write to any other address opens
        // nothing and is ignored.
        if (const int k = port_index(address, 0); k >= 0) {
            if (const int fd = device(k); fd >= 0) ::ioctl(fd, PPWDATA, &value);
        } else if (const int c = port_index(address, 2); c >= 0) {
            if (const int fd = device(c); fd >= 0) ::ioctl(fd, PPWCONTROL, &value);
        }
    }

    std::uint8_t read(std::uint16_t address) override {
        std::uint8_t value = 0;
        // Only control registers are read from the device. A data register, an unknown address or
        // an unavailable port gives the initial 0.
        if (const int c = port_index(address, 2); c >= 0)
            if (const int fd = device(c); fd >= 0) ::ioctl(fd, PPRCONTROL, &value);
        return value;
    }

private:
    // Returns a claimed descriptor or a negative value. fd is a reference into fds_, so assigning
    // it records the outcome for later calls.
    int device(int k) {
        auto& fd = fds_[static_cast<std::size_t>(k)];
        if (fd != kNotTried) return fd;
        const std::string path = device_prefix_ + std::to_string(k);
        const char* failed = nullptr;
        // A failed open returns -1, the same value as kNotTried; it has to be replaced by
        // kUnavailable below, or each access would try and warn again.
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            failed = "cannot open";
        } else if (::ioctl(fd, PPCLAIM) != 0) {
            failed = "cannot claim";
        }
        if (failed) {
            // Read before close, which may overwrite errno.
            const int error = errno;
            // After a failed claim the descriptor is still open and is about to be overwritten, so
            // it is closed here.
            if (fd >= 0) ::close(fd);
            fd = kUnavailable;
            warnings_ << "quor: " << failed << ' ' << path << " (" << std::strerror(error) << "); writes to port "
                      << port_address_text(kPortAddresses[k]) << " are dropped\n";
        }
        return fd;
    }

    // Both values are negative, so callers and the destructor need only test for fd >= 0.
    static constexpr int kNotTried = -1, kUnavailable = -2;
    std::ostream& warnings_;
    std::string device_prefix_;
    std::array<int, 3> fds_{kNotTried, kNotTried, kNotTried};
};

}  // namespace

// True for data and control registers; the status register between them, at offset 1, is not
// included.
bool is_quor_register(std::uint16_t address) {
    return port_index(address, 0) >= 0 || port_index(address, 2) >= 0;
}

std::expected<std::unique_ptr<AnalyserPort>, std::string> make_analyser_port(std::string_view backend,
                                                                             std::ostream& warnings,
                                                                             std::string_view device_prefix) {
    // An empty name means the same as "none".
    if (backend.empty() || backend == "none") return std::make_unique<NullAnalyserPort>();
    // Success here says nothing about the devices: the first is opened when a register is used,
    // and problems go to the warnings stream.
    if (backend == "ppdev") return std::make_unique<PpdevAnalyserPort>(warnings, device_prefix);
    return std::unexpected("unknown port backend '" + std::string(backend) + "' (none, ppdev)");
}

}  // namespace torvex::quor

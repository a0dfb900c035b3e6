// libftdi1 (1.5) and the few libusb calls its device list needs: the context, the device list, the strings.
#include "port/ftdi_usb.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace torvex {

namespace {

// USB string descriptors hold at most 126 UTF-16 characters; libftdi returns them as ASCII.
constexpr int kStringBytes = 128;

// Owns the list that ftdi_usb_find_all allocates, so the early error return frees it as well as
// the normal one. The entries' `dev` pointers are good only while this object lives; whatever must
// outlast it is copied out first. A null head is simply an empty list to ftdi_list_free.
struct DeviceList {
    ftdi_device_list* head = nullptr;
    ~DeviceList() { ftdi_list_free(&head); }
};

}  // namespace

std::expected<FtdiUsb, std::string> FtdiUsb::create() {
    ftdi_context* context = ftdi_new();
    // ftdi_new only fails when ftdi_init does: memory, or libusb_init; the context with the reason is gone.
    if (context == nullptr)
        return std::unexpected("libftdi could not start (ftdi_new failed: libusb cannot reach USB)");
    // The constructor takes the raw pointer unchecked and owns it from here, which is why the null
    // test comes first.
    return FtdiUsb(context);
}

// A moved-from object holds null and frees nothing, so a context is freed once however often it
// changes hands.
FtdiUsb::~FtdiUsb() {
    if (context_ != nullptr) ftdi_free(context_);
}

FtdiUsb::FtdiUsb(FtdiUsb&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

FtdiUsb& FtdiUsb::operator=(FtdiUsb&& other) noexcept {
    // Without this test a self-move would free the context and then store the dangling pointer
    // back.
    if (this != &other) {
        if (context_ != nullptr) ftdi_free(context_);
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

// Call it straight after the call that failed: libftdi keeps one error text per context, and a
// later call may replace it. A moved-from object (null context) or an empty text gets a fixed
// phrase instead.
std::string FtdiUsb::failure(const char* call, int code) const {
    const char* text = context_ != nullptr ? ftdi_get_error_string(context_) : nullptr;
    std::string message = std::string(call) + " failed: ";
    message += text != nullptr && *text != '\0' ? text : "libftdi gave no reason";
    return message + " (libftdi code " + std::to_string(code) + ")";
}

// Finding nothing is a success with an empty vector; a negative count is the error. A device whose
// descriptor or strings cannot be read still gets its entry, so the caller can show that it is
// there.
std::expected<std::vector<FtdiUsbDevice>, std::string> FtdiUsb::find_all(std::uint16_t vid, std::uint16_t pid) {
    DeviceList list;
    const int found = ftdi_usb_find_all(context_, &list.head, vid, pid);
    if (found < 0) return std::unexpected(failure("ftdi_usb_find_all", found));

    std::vector<FtdiUsbDevice> devices;
    for (const ftdi_device_list* entry = list.head; entry != nullptr; entry = entry->next) {
        FtdiUsbDevice device;
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(entry->dev, &descriptor) == 0) {
            device.vid = descriptor.idVendor;
            device.pid = descriptor.idProduct;
        } else {
            // The list was filtered by the pair asked for, so that pair is the best answer left
            // when the descriptor cannot be read.
            device.vid = vid;
            device.pid = pid;
        }
        device.bus = libusb_get_bus_number(entry->dev);
        device.address = libusb_get_device_address(entry->dev);

        std::array<char, kStringBytes> manufacturer{}, description{}, serial{};
        const int read = ftdi_usb_get_strings(context_, entry->dev, manufacturer.data(), kStringBytes,
                                              description.data(), kStringBytes, serial.data(), kStringBytes);
        if (read < 0) {
            // The text is taken now, before the call for the next device can replace it in the
            // shared context.
            device.strings_problem = failure("ftdi_usb_get_strings", read);
        } else {
            device.manufacturer = manufacturer.data();
            device.description = description.data();
            device.serial = serial.data();
        }
        devices.push_back(std::move(device));
    }
    return devices;
}

// An opened channel that owns its libftdi context. open() is the way in: it opens the device on an
// FtdiUsb, moves that into the link and calls start(). From the move on, the destructor does the
// cleaning up, also when start() fails.
class FtdiMpsseLink final : public MpsseLink {
public:
    FtdiMpsseLink(FtdiUsb usb, std::string name) : usb_(std::move(usb)), name_(std::move(name)) {}
    // The mode is reset while the USB handle is still open, since the reset is itself a USB
    // request; `usb_` frees the context after this body. Results are ignored because a destructor
    // has nobody to report them to.
    ~FtdiMpsseLink() override {
        ftdi_set_bitmode(usb_.context_, 0, BITMODE_RESET);
        ftdi_usb_close(usb_.context_);
    }
    FtdiMpsseLink(const FtdiMpsseLink&) = delete;
    FtdiMpsseLink& operator=(const FtdiMpsseLink&) = delete;

    // Once the device is open: MPSSE mode, from reset, with nothing old in either buffer.
    std::expected<void, std::string> start() {
        ftdi_context* c = usb_.context_;
        if (const int r = ftdi_usb_reset(c); r < 0) return std::unexpected(usb_.failure("ftdi_usb_reset", r));
        // The chip holds back a packet that is not full until this timer runs out; at 1 ms a short
        // answer does not wait for long.
        if (const int r = ftdi_set_latency_timer(c, 1); r < 0)
            return std::unexpected(usb_.failure("ftdi_set_latency_timer", r));
        if (const int r = ftdi_set_bitmode(c, 0, BITMODE_RESET); r < 0)
            return std::unexpected(usb_.failure("ftdi_set_bitmode (reset)", r));
        if (const int r = ftdi_set_bitmode(c, 0, BITMODE_MPSSE); r < 0)
            return std::unexpected(usb_.failure("ftdi_set_bitmode (MPSSE)", r));
        // Flushed last, after the mode changes: a stale byte left in the receive buffer would be
        // taken for the first answer and shift all that follow.
        if (const int r = ftdi_tcioflush(c); r < 0) return std::unexpected(usb_.failure("ftdi_tcioflush", r));
        return {};
    }

    // Hands the bytes over in parts of at most 65536, which also keeps the length within an int,
    // and goes on from wherever a short write stopped. 200000 bytes make three full parts and one
    // of 3392 if each is taken whole. On an error some bytes may already have gone out.
    std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const int part = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1u << 16));
            const int r = ftdi_write_data(usb_.context_, bytes.data() + done, part);
            if (r < 0) return std::unexpected(usb_.failure("ftdi_write_data", r));
            // Taking nothing is treated as a failure, or the loop would never end.
            if (r == 0) return std::unexpected(std::string("ftdi_write_data took none of the bytes"));
            done += static_cast<std::size_t>(r);
        }
        return {};
    }

    // Returns as soon as anything has arrived, possibly less than `into` holds, so a caller that
    // needs a fixed count must call again. Running out of time is no error: it returns 0. The
    // deadline is tested after the read, so a `wait_ms` of 0 still makes one attempt.
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> into, int wait_ms) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        for (;;) {
            const int r = ftdi_read_data(usb_.context_, into.data(), static_cast<int>(into.size()));
            if (r < 0) return std::unexpected(usb_.failure("ftdi_read_data", r));
            if (r > 0 || std::chrono::steady_clock::now() >= until) return static_cast<std::size_t>(r);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    std::string name() const override { return name_; }
    static std::expected<std::unique_ptr<MpsseLink>, std::string> open(const MpsseTarget& target);

private:
    FtdiUsb usb_;
    std::string name_;
};

std::expected<std::unique_ptr<MpsseLink>, std::string> open_mpsse(const MpsseTarget& target) {
    return FtdiMpsseLink::open(target);
}

// Every error is prefixed with the adapter's name, for example "FTDI adapter 0403:6014 channel A"
// when no serial is given. Until the context is moved into the link, an early return frees it
// through `usb`.
std::expected<std::unique_ptr<MpsseLink>, std::string> FtdiMpsseLink::open(const MpsseTarget& target) {
    std::string name = "FTDI adapter " + usb_id_text(target.vid, target.pid) +
                       (target.serial.empty() ? "" : " serial " + target.serial) + " channel " +
                       static_cast<char>('A' + target.channel);
    auto usb = FtdiUsb::create();
    if (!usb) return std::unexpected(name + ": " + usb.error());
    ftdi_context* c = usb->context_;
    if (target.channel < 0 || target.channel > 3) return std::unexpected(name + ": no such channel");
    // The interface must be chosen before the device is opened, because opening claims it.
    if (const int r = ftdi_set_interface(c, static_cast<ftdi_interface>(INTERFACE_A + target.channel)); r < 0)
        return std::unexpected(name + ": " + usb->failure("ftdi_set_interface", r));
    // A null description or serial matches any device, so without a serial the first one of the
    // VID:PID is opened.
    if (const int r = ftdi_usb_open_desc(c, target.vid, target.pid, nullptr,
                                         target.serial.empty() ? nullptr : target.serial.c_str());
        r < 0)
        return std::unexpected(name + ": " + usb->failure("ftdi_usb_open_desc", r));
    // After this move `usb` holds no context; errors from here on come from the link itself.
    auto link = std::make_unique<FtdiMpsseLink>(std::move(*usb), name);
    if (auto started = link->start(); !started) return std::unexpected(name + ": " + started.error());
    return link;
}

std::string usb_id_text(std::uint16_t vid, std::uint16_t pid) {
    // Four digits, the colon, four digits and the terminating zero: a 16-bit value never needs
    // more than four.
    char text[10];
    std::snprintf(text, sizeof text, "%04x:%04x", vid, pid);
    return text;
}

}  // namespace torvex

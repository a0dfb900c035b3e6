// libftdi1 (1.5) and the few libusb calls its device list needs: the context, the device list, the strings.
#include "port/ftdi_usb.h"

#include <ftdi.h>
#include <libusb.h>

#include <array>
#include <cstdio>
#include <utility>

namespace torvex {

namespace {

// USB string descriptors hold at most 126 UTF-16 characters; libftdi returns them as ASCII.
constexpr int kStringBytes = 128;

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
    return FtdiUsb(context);
}

FtdiUsb::~FtdiUsb() {
    if (context_ != nullptr) ftdi_free(context_);
}

FtdiUsb::FtdiUsb(FtdiUsb&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

FtdiUsb& FtdiUsb::operator=(FtdiUsb&& other) noexcept {
    if (this != &other) {
        if (context_ != nullptr) ftdi_free(context_);
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

std::string FtdiUsb::failure(const char* call, int code) const {
    const char* text = context_ != nullptr ? ftdi_get_error_string(context_) : nullptr;
    std::string message = std::string(call) + " failed: ";
    message += text != nullptr && *text != '\0' ? text : "libftdi gave no reason";
    return message + " (libftdi code " + std::to_string(code) + ")";
}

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
            device.vid = vid;
            device.pid = pid;
        }
        device.bus = libusb_get_bus_number(entry->dev);
        device.address = libusb_get_device_address(entry->dev);

        std::array<char, kStringBytes> manufacturer{}, description{}, serial{};
        const int read = ftdi_usb_get_strings(context_, entry->dev, manufacturer.data(), kStringBytes,
                                              description.data(), kStringBytes, serial.data(), kStringBytes);
        if (read < 0) {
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

std::string usb_id_text(std::uint16_t vid, std::uint16_t pid) {
    char text[10];
    std::snprintf(text, sizeof text, "%04x:%04x", vid, pid);
    return text;
}

}  // namespace torvex

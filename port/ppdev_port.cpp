// ppdev backend: claims each node on first use, PPWDATA / PPRSTATUS for the two registers.
#include "port/ppdev_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "port/lpt_cable.h"

namespace torvex {

namespace {

// Register addresses are looked up in kLptPorts and become ioctls on that port's node, which is
// opened and claimed at the first access to either of its registers and held until the destructor.
// Reads and writes both go through node_for; when it gives null (unknown address, empty path, node
// that failed), the read returns the constant below and the write is dropped. A node is tried
// once, so a failure is reported once and lasts as long as the object.
constexpr std::uint8_t kAbsentStatus = 0x00;  // nothing changes, so no cable is ever seen

}  // namespace

// The nodes belong to root and the 'lp' group (mode 0660), so once the driver has made them a member of
// that group can use them without root.
std::string ppdev_access_hint(int error) {
    if (error == EACCES || error == EPERM)
        return " (permission denied: add the user to the 'lp' group, e.g. 'sudo adduser $USER lp', and log in again)";
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return " (no such port: is the parallel-port driver loaded? 'sudo modprobe ppdev parport_pc'; the user also "
               "needs to be in the 'lp' group)";
    return "";
}

PpdevPort::PpdevPort(std::optional<std::string> device, Diagnostics diagnostics)
    : diagnostics_(std::move(diagnostics)) {
    if (device) {
        // The other two paths stay empty, which node_for takes as no port: with a named device,
        // LPT2 and LPT3 read 0x00 and no open is attempted for them.
        nodes_[0].path = *device;
    } else {
        for (std::size_t i = 0; i < nodes_.size(); ++i) nodes_[i].path = "/dev/parport" + std::to_string(i);
    }
}

PpdevPort::~PpdevPort() {
    for (auto& node : nodes_) {
        // fd is set only once the claim has succeeded, so what is released here was really
        // claimed.
        if (node.fd < 0) continue;
        ioctl(node.fd, PPRELEASE);
        close(node.fd);
    }
}

std::string PpdevPort::node_of(int lpt) const {
    if (lpt < 1 || lpt > 3) return {};
    return nodes_[static_cast<std::size_t>(lpt - 1)].path;
}

PpdevPort::Node* PpdevPort::node_for(std::uint16_t address, bool& is_status) {
    for (std::size_t i = 0; i < kLptPorts.size(); ++i) {
        if (address != kLptPorts[i].data_port && address != kLptPorts[i].status_port) continue;
        is_status = address == kLptPorts[i].status_port;
        Node& node = nodes_[i];
        if (node.path.empty()) return nullptr;
        if (!node.tried) open_node(node);
        return node.fd >= 0 ? &node : nullptr;
    }
    return nullptr;
}

bool PpdevPort::open_node(Node& node) {
    // Set before the open, so that a failure counts as a try too; otherwise each polled read would
    // open the node and report the problem again.
    node.tried = true;
    const int fd = open(node.path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (diagnostics_)
            diagnostics_("cannot open " + node.path + ": " + std::strerror(error) + ppdev_access_hint(error));
        return false;
    }
    if (ioctl(fd, PPCLAIM) != 0) {
        // Kept at once: building the message and closing the descriptor may change errno.
        const int error = errno;
        if (diagnostics_)
            diagnostics_("cannot claim " + node.path + ": " + std::strerror(error) +
                         (error == EBUSY ? " (another program holds the port)" : ppdev_access_hint(error)));
        close(fd);
        return false;
    }
    node.fd = fd;
    return true;
}

std::uint8_t PpdevPort::read(std::uint16_t address) {
    bool is_status = false;
    Node* node = node_for(address, is_status);
    if (!node || !is_status) return kAbsentStatus;
    unsigned char status = kAbsentStatus;
    if (ioctl(node->fd, PPRSTATUS, &status) != 0) return kAbsentStatus;
    return status;
}

void PpdevPort::write(std::uint16_t address, std::uint8_t value) {
    bool is_status = false;
    Node* node = node_for(address, is_status);
    if (!node || is_status) return;
    unsigned char data = value;
    ioctl(node->fd, PPWDATA, &data);
}

}  // namespace torvex

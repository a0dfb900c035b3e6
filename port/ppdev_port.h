// A real parallel port through Linux ppdev: /dev/parport0..2 answer as LPT1..3 (or one named device as
// LPT1). The data register address writes the port's data lines, the status address reads its status.
// A port whose device node cannot be opened or claimed reads a constant status, so the cable tests simply
// find no cable there; why it could not be used is reported once through `diagnostics`.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "port/port_io.h"

namespace torvex {

// What to do about an error `error` (errno) from opening or claiming a node, as text to append to the
// message: how to load the driver and how to get access (the 'lp' group); empty for other errors.
std::string ppdev_access_hint(int error);

class PpdevPort final : public PortIo {
public:
    using Diagnostics = std::function<void(const std::string&)>;

    // `device`: one node to use as LPT1; nullopt: /dev/parport0..2 as LPT1..3.
    PpdevPort(std::optional<std::string> device, Diagnostics diagnostics);
    ~PpdevPort() override;
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;

    // The node that answers as LPT n (1..3); empty when none does.
    std::string node_of(int lpt) const;

private:
    struct Node {
        std::string path;
        int fd = -1;
        bool tried = false;
    };
    Node* node_for(std::uint16_t address, bool& is_status);
    bool open_node(Node& node);

    std::array<Node, 3> nodes_;
    Diagnostics diagnostics_;
};

}  // namespace torvex

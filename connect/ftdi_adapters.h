// The FTDI adapters on the USB buses that the cable files describe: for `ports`. libftdi finds only
// FTDI's own IDs when asked for 0:0, so each cable file's VID:PID is asked for in turn.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "connect/usb_node_access.h"
#include "port/ftdi_layout.h"
#include "port/ftdi_usb.h"

namespace torvex::connect {

struct FtdiAdapter {
    FtdiUsbDevice device;
    std::vector<std::string> cables;  // the cable files of its VID:PID (their names)
    std::filesystem::path node;       // /dev/bus/usb/BBB/DDD
    NodeAccess access;
};

struct AdapterListing {
    std::vector<std::string> usb_ids;  // "0403:6014", ... the IDs asked for, in order
    std::vector<FtdiAdapter> adapters;
    std::vector<std::string> problems;  // libftdi's errors, one line each
};

// How the listing reaches USB and the device nodes; tests give their own.
struct AdapterSources {
    std::function<std::expected<std::vector<FtdiUsbDevice>, std::string>(std::uint16_t vid, std::uint16_t pid)>
        find_all;  // empty: libftdi
    std::filesystem::path node_root = "/dev/bus/usb";
    std::function<NodeFacts(const std::filesystem::path&)> node_facts = read_node_facts;
    std::function<UserFacts()> user = this_user;
};

AdapterListing list_ftdi_adapters(std::span<const FtdiLayout> cables, const AdapterSources& sources = {});

}  // namespace torvex::connect

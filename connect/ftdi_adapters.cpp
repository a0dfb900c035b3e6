// Listing the adapters: one libftdi search per VID:PID of the cable files, each device with its node's rights.
#include "connect/ftdi_adapters.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace torvex::connect {

AdapterListing list_ftdi_adapters(std::span<const FtdiLayout> cables, const AdapterSources& sources) {
    AdapterListing out;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ids;
    for (const FtdiLayout& cable : cables)
        if (std::ranges::find(ids, std::pair{cable.vid, cable.pid}) == ids.end())
            ids.emplace_back(cable.vid, cable.pid);
    if (ids.empty()) return out;

    std::optional<FtdiUsb> usb;
    auto find_all = sources.find_all;
    if (!find_all) {
        auto created = FtdiUsb::create();
        if (!created) {
            out.problems.push_back(created.error());
            return out;
        }
        usb.emplace(std::move(*created));
        find_all = [&usb](std::uint16_t vid, std::uint16_t pid) { return usb->find_all(vid, pid); };
    }
    const UserFacts user = sources.user();
    for (const auto& [vid, pid] : ids) {
        const std::string id = usb_id_text(vid, pid);
        out.usb_ids.push_back(id);
        auto devices = find_all(vid, pid);
        if (!devices) {
            out.problems.push_back(id + ": " + devices.error());
            continue;
        }
        for (FtdiUsbDevice& device : *devices) {
            FtdiAdapter adapter;
            for (const FtdiLayout& cable : cables)
                if (cable.vid == device.vid && cable.pid == device.pid)
                    adapter.cables.push_back(
                        cable.origin.empty() ? cable.name : std::filesystem::path(cable.origin).stem().string());
            adapter.node = usb_node_path(sources.node_root, device.bus, device.address);
            adapter.access = judge_node_access(adapter.node, sources.node_facts(adapter.node), user);
            adapter.device = std::move(device);
            out.adapters.push_back(std::move(adapter));
        }
    }
    return out;
}

}  // namespace torvex::connect

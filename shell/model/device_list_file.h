// The device list file "TORVEX.SDN": device names separated by white space, every byte that is not
// white space stored with 128 added (mod 256).
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/model/device_list.h"

namespace torvex::shell {

inline constexpr std::string_view kDeviceListFileName = "TORVEX.SDN";
inline constexpr std::string_view kDeviceListErrorTitle = "ISP FWDL Device File Read Error";
inline constexpr std::string_view kDeviceListMissingText =
    "File: TORVEX.SDN cannot be opened or cannot be found in the same directory as TORVEX.EXE."
    "\r\n This file is necessary to run TORVEX.EXE.";
inline constexpr std::string_view kDeviceListInvalidText = "File: TORVEX.SDN is invalid.";

// The words of a device list file's content, unscrambled, in file order (the content ends at the first
// zero byte).
std::vector<std::string> decode_device_list_words(std::string_view content);

// The device list a file's content gives: fewer than two words give an empty list; otherwise repeated
// words are dropped (first kept), then the words that are not one of the 21 names.
DeviceList device_list_from_content(std::string_view content);

// Reads the whole stream and builds the list; nullopt when the list would be empty (the file is invalid:
// kDeviceListInvalidText).
std::optional<DeviceList> read_device_list(std::istream& in);

// The scrambled form of `names`, one per line (CR LF), as the programs read it.
std::string encode_device_list(std::span<const std::string> names);

}  // namespace torvex::shell

// Scrambling, unscrambling and reading the device list file.
#include "shell/model/device_list_file.h"

#include <algorithm>
#include <istream>
#include <iterator>

namespace torvex::shell {

namespace {

bool is_separator(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char flip_high_bit(char c) {
    return static_cast<char>(static_cast<unsigned char>(c) ^ 0x80u);
}

}  // namespace

std::vector<std::string> decode_device_list_words(std::string_view content) {
    const std::size_t end = content.find('\0');
    if (end != std::string_view::npos) content = content.substr(0, end);
    std::vector<std::string> words;
    std::string word;
    for (char stored : content) {
        // White space is stored as it is; every other byte is unscrambled first (adding 128 mod 256 and
        // subtracting it are the same flip), and words are split in the unscrambled text, so a stored
        // 0xA0, 0x89, 0x8D or 0x8A separates words as the white space it stands for.
        const char c = is_separator(static_cast<unsigned char>(stored)) ? stored : flip_high_bit(stored);
        if (is_separator(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

DeviceList device_list_from_content(std::string_view content) {
    const std::vector<std::string> words = decode_device_list_words(content);
    if (words.size() < 2) return DeviceList{};
    return DeviceList(words);  // keeps first occurrences of the known names, in order
}

std::optional<DeviceList> read_device_list(std::istream& in) {
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DeviceList list = device_list_from_content(content);
    if (list.empty()) return std::nullopt;
    return list;
}

std::string encode_device_list(std::span<const std::string> names) {
    std::string out;
    for (const std::string& name : names) {
        std::transform(name.begin(), name.end(), std::back_inserter(out), flip_high_bit);
        out += "\r\n";
    }
    return out;
}

}  // namespace torvex::shell

// Fuzz target: the .isp stream file reader. Any bytes must give a stream or a refusal with its reason,
// never a read past the input; a stream accepted must write a file that reads back as the same stream.
// Each input is read twice: as it is, and with its last two bytes made the checksum of the rest, so that
// the checks after the checksum (the step table, the layout the header implies) are reached too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stream/stream_file.h"

namespace {

void read_back_the_same(std::span<const std::uint8_t> file) {
    const torvex::stream::LoadedStream loaded = torvex::stream::decode_stream(file);
    if (loaded.result != 0) {
        if (loaded.stream || loaded.problem.empty()) __builtin_trap();
        return;
    }
    if (!loaded.stream) __builtin_trap();
    const torvex::stream::EncodedStream again = torvex::stream::encode_stream(*loaded.stream);
    const torvex::stream::LoadedStream back = torvex::stream::decode_stream(again.bytes);
    if (back.result != 0 || !torvex::stream::same_stream(*loaded.stream, *back.stream)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    read_back_the_same(std::span<const std::uint8_t>(data, size));
    if (size < 3) return 0;
    std::vector<std::uint8_t> summed(data, data + size);
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k + 2 < size; ++k) sum += summed[k];
    summed[size - 2] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
    summed[size - 1] = static_cast<std::uint8_t>(sum & 0xFF);
    read_back_the_same(summed);
    return 0;
}

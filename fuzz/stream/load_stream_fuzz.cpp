// Fuzz target: the .isp stream file reader. Any bytes must give a stream or a refusal with its reason,
// never a read past the input; a stream accepted must write a file that reads back as the same stream.
#include <cstddef>
#include <cstdint>
#include <span>

#include "stream/stream_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const torvex::stream::LoadedStream loaded = torvex::stream::decode_stream(file);
    if (loaded.result != 0) {
        if (loaded.stream || loaded.problem.empty()) __builtin_trap();
        return 0;
    }
    if (!loaded.stream) __builtin_trap();
    const torvex::stream::EncodedStream again = torvex::stream::encode_stream(*loaded.stream);
    const torvex::stream::LoadedStream back = torvex::stream::decode_stream(again.bytes);
    if (back.result != 0 || !torvex::stream::same_stream(*loaded.stream, *back.stream)) __builtin_trap();
    return 0;
}

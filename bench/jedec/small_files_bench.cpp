// The JEDEC reader in a loop of small files, as a program reads the fuse files of a setup one after the
// other: 64 files of 3 KB (a small part's map as the writer lays it out, after a page of pin notes before
// STX, as fitting software leaves them), each read by name (read_jedec_path), held against the least any
// reader must do with the same files in the same loop: open the file, read it into a buffer kept from
// file to file, close it, and count its "0" and "1" characters. The rounds alternate the two sides (one
// pass over the files each, the floor first every other round), so that whatever loads the machine
// moves both; the figure is the median over the rounds of the reader's time over the floor's, target at
// most 1.5.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/scratch_file.h"
#include "catalog/device_table.h"
#include "jedec/jedec_files.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"

namespace {

using namespace torvex;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 64;
constexpr std::size_t kFileBytes = 3072;
constexpr int kRounds = 301;

// A map of the small part as the writer writes it, after pin notes that bring the file to kFileBytes.
std::string small_file(int seed) {
    const DeviceEntry& device = device_row(*find_row_by_model("WXS07"));
    std::ostringstream map;
    write_jedec_file(map, {.device = device,
                           .fuses = random_fuse_map(device, static_cast<std::uint64_t>(seed)),
                           .design_name = "small.jed",
                           .created = std::tm{}});
    std::string notes;
    for (int pin = 1; notes.size() + map.str().size() < kFileBytes; ++pin)
        notes += "Pin " + std::to_string(pin) + ": signal " + std::to_string(pin * 7 % 31) + ", input, pulled up\r\n";
    notes.resize(kFileBytes - map.str().size(), ' ');
    return notes + map.str();
}

// Eight bytes at a time: "0" and "1" are the bytes whose value with bit 0 cleared is 0x30.
std::size_t count_digits(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kOnes = 0x0101010101010101ULL;
    std::size_t digits = 0, i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        const std::uint64_t x = (w & ~kOnes) ^ (kOnes * 0x30);
        const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        digits += ((zero >> 7) * kOnes) >> 56;
    }
    for (; i < size; ++i) digits += (bytes[i] & 0xFEu) == 0x30u;
    return digits;
}

// The floor's pass: every file read whole into one buffer and its digits counted; false when a read failed.
bool floor_pass(const std::vector<std::string>& paths, std::vector<std::uint8_t>& buffer, std::size_t& digits) {
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        std::size_t size = 0;
        for (ssize_t n = 1; n > 0; size += static_cast<std::size_t>(n)) {
            n = ::read(fd, buffer.data() + size, buffer.size() - size);
            if (n < 0) {
                ::close(fd);
                return false;
            }
        }
        ::close(fd);
        digits += count_digits(buffer.data(), size);
    }
    return true;
}

// The reader's pass: every file read by name; false when one did not read as the part's map.
bool reader_pass(const std::vector<std::string>& paths, std::uint32_t& sums) {
    for (const std::string& path : paths) {
        const JedecRead read = read_jedec_path(path, ChainKind::isp);
        if (read.result != result::kOk || !read.image.fuse_data_read) return false;
        sums += read.image.computed_fuse_checksum;
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    constexpr bench::Target kTarget{bench::Goal::at_most, 1.5};
    std::vector<std::unique_ptr<bench::ScratchFile>> files;
    std::vector<std::string> paths;
    for (int k = 0; k < kFiles; ++k) {
        files.push_back(std::make_unique<bench::ScratchFile>("jedec-small", ".jed"));
        const std::string text = small_file(k + 1);
        const int fd = ::open(files.back()->path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        if (!written) return bench::print_failure("jedec-small-files-loop-vs-floor", kTarget);
        paths.push_back(files.back()->path());
    }
    std::vector<std::uint8_t> buffer(2 * kFileBytes);
    std::vector<double> ratios, reader_us, floor_us;
    std::size_t digits = 0;
    std::uint32_t sums = 0;
    for (int round = 0; round < kRounds; ++round) {
        double took[2] = {0, 0};  // reader, floor
        for (int side = 0; side < 2; ++side) {
            const bool floor = (side + round) % 2 == 1;
            const auto start = Clock::now();
            const bool ok = floor ? floor_pass(paths, buffer, digits) : reader_pass(paths, sums);
            took[floor ? 1 : 0] = std::chrono::duration<double>(Clock::now() - start).count();
            if (!ok) {
                std::printf("%s failed\n", floor ? "a read of the floor" : "a read by the reader");
                return bench::print_failure("jedec-small-files-loop-vs-floor", kTarget);
            }
        }
        ratios.push_back(took[0] / took[1]);
        reader_us.push_back(1e6 * took[0] / kFiles);
        floor_us.push_back(1e6 * took[1] / kFiles);
    }
    std::printf(
        "%d files of %zu bytes, %d rounds (medians): reader %.2f us a file, floor %.2f us a file (%zu "
        "digits, sums %u)\n",
        kFiles, kFileBytes, kRounds, median(reader_us), median(floor_us), digits, sums);
    return bench::print_summary("jedec-small-files-loop-vs-floor", median(ratios), 2, "x", kTarget);
}

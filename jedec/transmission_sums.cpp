// The transmission checksum of a fuse file: the byte sum from STX to ETX as stored and as a CR LF writer
// saw it, and the four hexadecimal digits after ETX.
#include "jedec/internal/transmission_sums.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jedec/internal/jedec_chars.h"

namespace torvex::jedec_detail {

namespace {

struct ByteSums {
    std::uint32_t sum = 0;  // modulo 65536 is all that is kept
    std::uint32_t bare_line_feeds = 0;
};

// The sum of the bytes and the line feeds without a carriage return before them. This runs over every
// byte of a file, fuse digits included, so sixteen bytes go at a time where the processor allows, each
// block loaded a second time one byte earlier to see the byte before each of its bytes.
ByteSums byte_sums(std::span<const std::uint8_t> bytes) {
    ByteSums out;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (bytes.size() > 16) {
        out.sum = bytes[0];
        out.bare_line_feeds = bytes[0] == '\n';
        i = 1;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i lf_byte = _mm_set1_epi8('\n');
    const __m128i cr_byte = _mm_set1_epi8('\r');
    __m128i sums = zero;  // two 64-bit byte sums
    while (i > 0 && bytes.size() - i >= 16) {
        // Per-byte counters, emptied before they can wrap.
        const std::size_t blocks = std::min<std::size_t>((bytes.size() - i) / 16, 255);
        __m128i bare_lanes = zero;
        for (std::size_t k = 0; k < blocks; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i - 1));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
            const __m128i bare = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr_byte), _mm_cmpeq_epi8(v, lf_byte));
            bare_lanes = _mm_sub_epi8(bare_lanes, bare);
        }
        const __m128i bare_total = _mm_sad_epu8(bare_lanes, zero);
        out.bare_line_feeds += static_cast<std::uint32_t>(_mm_cvtsi128_si32(bare_total)) +
                               static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bare_total, 8)));
    }
    // Unsigned all the way: past 2^31 bytes of text two signed lane halves would overflow.
    out.sum += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#endif
    for (; i < bytes.size(); ++i) {
        out.sum += bytes[i];
        out.bare_line_feeds += bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
    }
    return out;
}

}  // namespace

void fill_transmission_checksums(std::span<const std::uint8_t> file, std::size_t stx, std::size_t etx,
                                 JedecImage& image) {
    const ByteSums sums = byte_sums(file.subspan(stx, etx - stx + 1));
    image.computed_transmission_checksum = static_cast<std::uint16_t>(sums.sum);
    image.computed_transmission_checksum_crlf = static_cast<std::uint16_t>(sums.sum + 13 * sums.bare_line_feeds);
    std::uint32_t stated = 0;
    std::size_t digits = 0;
    for (std::size_t i = etx + 1; i < file.size() && digits < 4 && hex_value(file[i]) >= 0; ++i, ++digits)
        stated = stated * 16 + static_cast<std::uint32_t>(hex_value(file[i]));
    if (digits == 4) image.stated_transmission_checksum = static_cast<std::uint16_t>(stated);
}

}  // namespace torvex::jedec_detail

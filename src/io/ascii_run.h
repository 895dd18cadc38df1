// Copies the run of ASCII bytes at the start of a block: 16 at a time with
// SSE2, long runs 32 at a time with AVX2 where the processor has it (the
// path the byte scans take, chosen at run time), else 8 at a time. The
// UTF-8 converter copies the ASCII between Japanese characters with it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/byte_scan.h"

namespace vantelle {

namespace ascii_detail {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// The index of the first byte of `word` (as it lies in memory) with its
// high bit set; `high` holds only those bits and is not zero.
inline size_t first_high_byte(uint64_t high) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<size_t>(std::countr_zero(high)) / 8;
  } else {
    return static_cast<size_t>(std::countl_zero(high)) / 8;
  }
}

inline size_t copy_ascii_by_bytes(const char* in, size_t n, char* out) {
  size_t k = 0;
  for (; k < n && static_cast<unsigned char>(in[k]) < 0x80; ++k) out[k] = in[k];
  return k;
}

inline size_t copy_ascii_by_words(const char* in, size_t n, char* out) {
  size_t k = 0;
  for (; n - k >= 8; k += 8) {
    uint64_t word;
    std::memcpy(&word, in + k, 8);
    std::memcpy(out + k, &word, 8);
    if (uint64_t high = word & kHighBits) return k + first_high_byte(high);
  }
  return k + copy_ascii_by_bytes(in + k, n - k, out + k);
}

#ifdef VANTELLE_SSE2
// Copies the 16 bytes at `in`; one bit for each of them at or above 0x80.
inline unsigned copy16(const char* in, char* out) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  return static_cast<unsigned>(_mm_movemask_epi8(v));
}

inline size_t copy_ascii_sse2(const char* in, size_t n, char* out) {
  size_t k = 0;
  for (; n - k >= 16; k += 16) {
    if (unsigned high = copy16(in + k, out + k)) return k + std::countr_zero(high);
  }
  return k + copy_ascii_by_words(in + k, n - k, out + k);
}
#endif

#ifdef VANTELLE_AVX2
__attribute__((target("avx2"))) inline size_t copy_ascii_avx2(const char* in, size_t n, char* out) {
  size_t k = 0;
  for (; n - k >= 32; k += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), v);
    if (auto high = static_cast<uint32_t>(_mm256_movemask_epi8(v))) {
      return k + static_cast<size_t>(std::countr_zero(high));
    }
  }
  return k + copy_ascii_sse2(in + k, n - k, out + k);
}
#endif

}  // namespace ascii_detail

// Copies the bytes below 0x80 at the start of the `n` bytes at `in` to
// `out` and returns how many there are. It may write to any of the first
// `n` bytes of `out`, past the run too.
inline size_t copy_ascii_run(const char* in, size_t n, char* out) {
#ifdef VANTELLE_SSE2
  if (n >= 16 && g_scan_path != ScanPath::kPortable) {
    // Most runs between Japanese characters are short: one step settles
    // them, and only a longer run pays for the call of the wider path.
    if (unsigned high = ascii_detail::copy16(in, out)) return std::countr_zero(high);
#ifdef VANTELLE_AVX2
    if (g_scan_path == ScanPath::kAvx2) {
      return 16 + ascii_detail::copy_ascii_avx2(in + 16, n - 16, out + 16);
    }
#endif
    return 16 + ascii_detail::copy_ascii_sse2(in + 16, n - 16, out + 16);
  }
#endif
  return ascii_detail::copy_ascii_by_words(in, n, out);
}

}  // namespace vantelle

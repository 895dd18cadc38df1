// Finds the bytes of a few given values in a block of bytes: 32 at a time
// with AVX2 where the processor has it (chosen at run time), else 16 at a
// time with SSE2 (unless VANTELLE_NO_SIMD asks for the portable code), else
// 8 at a time. The cutting loop stops only at line ends, tags and entities
// and skips the text between.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(VANTELLE_NO_SIMD)
#define VANTELLE_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VANTELLE_AVX2 1
#include <immintrin.h>
#endif
#endif

// Inlined whatever the compiler thinks of the size: for the small steps of
// the hot loops, whose copies in a loop built for AVX2 must be inlined
// there to take its instructions.
#if defined(__GNUC__)
#define VANTELLE_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define VANTELLE_ALWAYS_INLINE inline
#endif

namespace vantelle {

// The ways a scan can test its bytes, narrowest first.
enum class ScanPath { kPortable, kSse2, kAvx2 };

namespace scan_detail {

inline ScanPath widest_path() {
#ifdef VANTELLE_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return ScanPath::kAvx2;
#endif
#ifdef VANTELLE_SSE2
  return ScanPath::kSse2;
#else
  return ScanPath::kPortable;
#endif
}

}  // namespace scan_detail

// The widest path of this build on this processor.
inline const ScanPath kWidestScanPath = scan_detail::widest_path();
// The path the scans take: the widest, unless a test narrows it to hold the
// paths to each other. Read before it is set, it is the portable path.
inline ScanPath g_scan_path = kWidestScanPath;

namespace scan_detail {

// Nonzero when some byte of `word` equals `b`. The lowest flagged byte is
// exact; higher flags may be false, so callers only use it as a test.
template <char B>
inline uint64_t has_byte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  uint64_t x = word ^ (kOnes * static_cast<unsigned char>(B));
  return (x - kOnes) & ~x & (kOnes << 7);
}

#ifdef VANTELLE_SSE2
// One bit for each of the 16 bytes at `p` that equals one of `Bytes`.
template <char... Bytes>
inline unsigned match_mask(const char* p) {
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hits = _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

#ifdef VANTELLE_AVX2
// One bit for each of the 32 bytes at `p` that equals one of `Bytes`.
template <char... Bytes>
__attribute__((target("avx2"))) inline uint32_t match_mask_avx2(const char* p) {
  __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i hits = _mm256_setzero_si256();
  ((hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(block, _mm256_set1_epi8(Bytes)))), ...);
  return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
}
#endif

template <char... Bytes>
inline bool word_has(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return (has_byte<Bytes>(word) | ...) != 0;
}

template <char... Bytes>
inline const char* find_first_byte_by_bytes(const char* p, const char* end) {
  for (; p != end; ++p) {
    if (((*p == Bytes) || ...)) return p;
  }
  return end;
}

// The first byte in [p, end) that equals one of `Bytes`, tested 8 bytes at
// a time.
template <char... Bytes>
inline const char* find_first_byte_by_words(const char* p, const char* end) {
  if (end - p >= 8) {
    for (; end - p > 8; p += 8) {
      if (word_has<Bytes...>(p)) return find_first_byte_by_bytes<Bytes...>(p, p + 8);
    }
    // The last 8 bytes; those of them before `p` hold none.
    if (!word_has<Bytes...>(end - 8)) return end;
  }
  return find_first_byte_by_bytes<Bytes...>(p, end);
}

#ifdef VANTELLE_SSE2
template <char... Bytes>
inline const char* find_first_byte_sse2(const char* p, const char* end) {
  for (; end - p > 16; p += 16) {
    unsigned mask = match_mask<Bytes...>(p);
    if (mask != 0) return p + std::countr_zero(mask);
  }
  // The last 16 bytes, less those before `p`, searched already.
  unsigned seen = static_cast<unsigned>(16 - (end - p));
  unsigned mask = match_mask<Bytes...>(end - 16) >> seen << seen;
  return mask != 0 ? end - 16 + std::countr_zero(mask) : end;
}
#endif

#ifdef VANTELLE_AVX2
template <char... Bytes>
__attribute__((target("avx2"))) const char* find_first_byte_avx2(const char* p, const char* end) {
  for (; end - p > 32; p += 32) {
    uint32_t mask = match_mask_avx2<Bytes...>(p);
    if (mask != 0) return p + std::countr_zero(mask);
  }
  unsigned seen = static_cast<unsigned>(32 - (end - p));
  uint32_t mask = match_mask_avx2<Bytes...>(end - 32) >> seen << seen;
  return mask != 0 ? end - 32 + std::countr_zero(mask) : end;
}
#endif

// One bit for each of the 64 bytes at `p` that equals one of `Bytes`.
template <char... Bytes>
inline uint64_t block_mask_by_bytes(const char* p) {
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    if (((p[i] == Bytes) || ...)) mask |= uint64_t{1} << i;
  }
  return mask;
}

#ifdef VANTELLE_SSE2
template <char... Bytes>
inline uint64_t block_mask_sse2(const char* p) {
  return uint64_t{match_mask<Bytes...>(p)} | uint64_t{match_mask<Bytes...>(p + 16)} << 16 |
         uint64_t{match_mask<Bytes...>(p + 32)} << 32 |
         uint64_t{match_mask<Bytes...>(p + 48)} << 48;
}
#endif

#ifdef VANTELLE_AVX2
// Many bytes to look for, all ASCII and at most eight, are told by two
// table lookups a byte instead of a comparison for each: the byte's low
// half picks the bits of the bytes that have that low half, its high half
// those that have that high half, and only the byte itself has both. Each
// table is 16 bytes, given twice for the two halves of a 256-bit register.
struct NibbleTables {
  alignas(32) unsigned char low[32];
  alignas(32) unsigned char high[32];
};

template <char... Bytes>
constexpr NibbleTables make_nibble_tables() {
  NibbleTables t{};
  const char bytes[] = {Bytes...};
  for (size_t k = 0; k < sizeof...(Bytes); ++k) {
    auto b = static_cast<unsigned char>(bytes[k]);
    for (size_t half : {size_t{0}, size_t{16}}) {
      t.low[half + (b & 15)] |= static_cast<unsigned char>(1u << k);
      t.high[half + (b >> 4)] |= static_cast<unsigned char>(1u << k);
    }
  }
  return t;
}

template <char... Bytes>
constexpr bool fit_nibble_tables() {
  return sizeof...(Bytes) >= 3 && sizeof...(Bytes) <= 8 &&
         ((static_cast<unsigned char>(Bytes) < 0x80) && ...);
}

template <char... Bytes>
inline constexpr NibbleTables kNibbleTables = make_nibble_tables<Bytes...>();

// One bit for each of the 32 bytes at `p` that is one of `Bytes`, by table.
template <char... Bytes>
__attribute__((target("avx2"))) inline uint32_t table_mask_avx2(const char* p) {
  const NibbleTables& t = kNibbleTables<Bytes...>;
  const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.low));
  const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.high));
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  // A byte of 0x80 or more picks nothing from the low table.
  __m256i halves = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
  __m256i kinds = _mm256_and_si256(_mm256_shuffle_epi8(low, v), _mm256_shuffle_epi8(high, halves));
  return ~static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(kinds, _mm256_setzero_si256())));
}

template <char... Bytes>
__attribute__((target("avx2"))) void block_masks_avx2(const char* p, size_t blocks,
                                                      uint64_t* masks) {
  for (size_t i = 0; i < blocks; ++i, p += 64) {
    if constexpr (fit_nibble_tables<Bytes...>()) {
      masks[i] = uint64_t{table_mask_avx2<Bytes...>(p)} |
                 uint64_t{table_mask_avx2<Bytes...>(p + 32)} << 32;
    } else {
      masks[i] = uint64_t{match_mask_avx2<Bytes...>(p)} |
                 uint64_t{match_mask_avx2<Bytes...>(p + 32)} << 32;
    }
  }
}
#endif

// The masks (as block_mask_by_bytes) of the `blocks` blocks of 64 bytes at
// `p`: one call for many blocks, so that choosing the path costs little.
template <char... Bytes>
inline void block_masks(const char* p, size_t blocks, uint64_t* masks) {
#ifdef VANTELLE_AVX2
  if (g_scan_path == ScanPath::kAvx2) return block_masks_avx2<Bytes...>(p, blocks, masks);
#endif
#ifdef VANTELLE_SSE2
  if (g_scan_path != ScanPath::kPortable) {
    for (size_t i = 0; i < blocks; ++i) masks[i] = block_mask_sse2<Bytes...>(p + i * 64);
    return;
  }
#endif
  for (size_t i = 0; i < blocks; ++i) masks[i] = block_mask_by_bytes<Bytes...>(p + i * 64);
}

// The last byte in [p, end) that equals one of `Bytes`, or `end`: 8 bytes
// at a time, then byte by byte within the 8 that hold it.
template <char... Bytes>
inline const char* find_last_byte_by_words(const char* p, const char* end) {
  const char* q = end;
  for (; q - p >= 8; q -= 8) {
    if (word_has<Bytes...>(q - 8)) break;
  }
  for (const char* from = q - p >= 8 ? q - 8 : p; q != from;) {
    --q;
    if (((*q == Bytes) || ...)) return q;
  }
  return end;
}

#ifdef VANTELLE_SSE2
template <char... Bytes>
inline const char* find_last_byte_sse2(const char* p, const char* end) {
  const char* q = end;
  for (; q - p >= 16; q -= 16) {
    unsigned mask = match_mask<Bytes...>(q - 16);
    if (mask != 0) return q - 16 + (31 - std::countl_zero(mask));
  }
  const char* hit = find_last_byte_by_words<Bytes...>(p, q);
  return hit == q ? end : hit;
}
#endif

}  // namespace scan_detail

// The first byte in [p, end) that equals one of `Bytes`, or `end`.
template <char... Bytes>
inline const char* find_first_byte(const char* p, const char* end) {
#ifdef VANTELLE_AVX2
  // Long spans only: a short one is done before the call would pay off.
  if (end - p >= 128 && g_scan_path == ScanPath::kAvx2) {
    return scan_detail::find_first_byte_avx2<Bytes...>(p, end);
  }
#endif
#ifdef VANTELLE_SSE2
  if (end - p >= 16 && g_scan_path != ScanPath::kPortable) {
    return scan_detail::find_first_byte_sse2<Bytes...>(p, end);
  }
#endif
  return scan_detail::find_first_byte_by_words<Bytes...>(p, end);
}

// The last byte in [p, end) that equals one of `Bytes`, or `end`.
template <char... Bytes>
inline const char* find_last_byte(const char* p, const char* end) {
#ifdef VANTELLE_SSE2
  if (g_scan_path != ScanPath::kPortable) return scan_detail::find_last_byte_sse2<Bytes...>(p, end);
#endif
  return scan_detail::find_last_byte_by_words<Bytes...>(p, end);
}

// Copies `Size` bytes (a multiple of 32) in 32-byte moves where the caller
// is built for AVX2, else in the widest the build has: the compiler makes
// 16-byte moves of a memcpy even there.
template <size_t Size>
VANTELLE_ALWAYS_INLINE void copy_piece(char* to, const char* from) {
  static_assert(Size % 32 == 0);
#if defined(__GNUC__)
  typedef char Wide __attribute__((vector_size(32)));
  for (size_t i = 0; i < Size; i += 32) {
    Wide v;
    std::memcpy(&v, from + i, 32);
    std::memcpy(to + i, &v, 32);
  }
#else
  std::memcpy(to, from, Size);
#endif
}

}  // namespace vantelle

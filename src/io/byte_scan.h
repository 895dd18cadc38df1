// Finds the first of a few byte values in a block of bytes, 16 at a time with
// SSE2 where the processor has it (unless VANTELLE_NO_SIMD asks for the
// portable code) and 8 at a time elsewhere. The cutting loop stops only at
// line ends, tags and entities and skips the text between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(VANTELLE_NO_SIMD)
#define VANTELLE_SSE2 1
#include <emmintrin.h>
#endif

#include <bit>

namespace vantelle {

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

// One bit for each of the 64 bytes at `p` that equals one of `Bytes`.
template <char... Bytes>
inline uint64_t block_mask(const char* p) {
#ifdef VANTELLE_SSE2
  return uint64_t{match_mask<Bytes...>(p)} | uint64_t{match_mask<Bytes...>(p + 16)} << 16 |
         uint64_t{match_mask<Bytes...>(p + 32)} << 32 |
         uint64_t{match_mask<Bytes...>(p + 48)} << 48;
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    if (((p[i] == Bytes) || ...)) mask |= uint64_t{1} << i;
  }
  return mask;
#endif
}

}  // namespace scan_detail

// The first byte in [p, end) that equals one of `Bytes`, or `end`.
template <char... Bytes>
inline const char* find_first_byte(const char* p, const char* end) {
#ifdef VANTELLE_SSE2
  if (end - p >= 16) {
    for (; end - p > 16; p += 16) {
      unsigned mask = scan_detail::match_mask<Bytes...>(p);
      if (mask != 0) return p + std::countr_zero(mask);
    }
    // The last 16 bytes, less those before `p`, searched already.
    unsigned seen = static_cast<unsigned>(16 - (end - p));
    unsigned mask = scan_detail::match_mask<Bytes...>(end - 16) >> seen << seen;
    return mask != 0 ? end - 16 + std::countr_zero(mask) : end;
  }
#endif
  return scan_detail::find_first_byte_by_words<Bytes...>(p, end);
}

// Yields, in order, the bytes that equal one of `Bytes` in the whole blocks
// of 64 among the `size` bytes at `begin`. It tests a block at a time and
// hands out its hits one by one, so text with many such bytes costs little
// more than text with few; a block holds about a line of board text.
template <char... Bytes>
class ByteCursor {
 public:
  static constexpr size_t kBlock = 64;

  ByteCursor(const char* begin, size_t size)
      : begin_(begin), limit_(size >= kBlock ? size - kBlock + 1 : 0) {}

  // The next such byte, or null after the last.
  const char* next() {
    while (mask_ == 0) {
      if (next_ >= limit_) return nullptr;
      block_ = next_;
      next_ += kBlock;
      mask_ = scan_detail::block_mask<Bytes...>(begin_ + block_);
    }
    const char* at = begin_ + block_ + std::countr_zero(mask_);
    mask_ &= mask_ - 1;
    return at;
  }

  // Drops the hits before `p`, which is not before the last hit handed out.
  void skip_to(const char* p) {
    size_t offset = static_cast<size_t>(p - begin_);
    if (offset < next_) {
      mask_ &= ~uint64_t{0} << (offset - block_);
    } else {
      next_ = offset;  // the next block starts at `p`
      mask_ = 0;
    }
  }

 private:
  const char* begin_;
  size_t limit_;       // a whole block can start before this
  size_t block_ = 0;   // where the bytes that mask_ stands for start
  size_t next_ = 0;    // where the next block starts
  uint64_t mask_ = 0;  // one bit for each hit in the block not handed out yet
};
}  // namespace vantelle

#include "index/digest.h"

#include <cstring>

namespace vantelle {

namespace {

constexpr uint64_t kC1 = 0x87c37b91114253d5ULL;
constexpr uint64_t kC2 = 0x4cf5ad432745937fULL;

uint64_t rotl(uint64_t x, int r) {
  return (x << r) | (x >> (64 - r));
}

uint64_t fmix(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

uint64_t load(const char* p, size_t n) {
  uint64_t v = 0;
  std::memcpy(&v, p, n);
  return v;
}

uint64_t mix1(uint64_t k) {
  return rotl(k * kC1, 31) * kC2;
}
uint64_t mix2(uint64_t k) {
  return rotl(k * kC2, 33) * kC1;
}

}  // namespace

Digest digest_of(std::string_view bytes) {
  const char* p = bytes.data();
  size_t blocks = bytes.size() / 16;
  uint64_t h1 = 0, h2 = 0;
  for (size_t i = 0; i < blocks; ++i, p += 16) {
    h1 ^= mix1(load(p, 8));
    h1 = (rotl(h1, 27) + h2) * 5 + 0x52dce729;
    h2 ^= mix2(load(p + 8, 8));
    h2 = (rotl(h2, 31) + h1) * 5 + 0x38495ab5;
  }
  size_t tail = bytes.size() % 16;
  if (tail > 8) h2 ^= mix2(load(p + 8, tail - 8));
  if (tail > 0) h1 ^= mix1(load(p, tail > 8 ? 8 : tail));
  h1 ^= bytes.size();
  h2 ^= bytes.size();
  h1 += h2;
  h2 += h1;
  h1 = fmix(h1);
  h2 = fmix(h2);
  h1 += h2;
  h2 += h1;
  return {h1, h2};
}

void append_field(std::string& key, std::string_view field) {
  uint64_t size = field.size();
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(field);
}

}  // namespace vantelle

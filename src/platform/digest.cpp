#include "platform/digest.h"

// The library's own header is all of it: compiled in here, so that nothing
// is linked and every host builds it the same way.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace vantelle {

#ifdef VANTELLE_DIGEST_AVX2
// digest_avx2.cpp: the same update, built for AVX2.
void xxh3_128_update_avx2(XXH3_state_t* state, const char* data, size_t size);
#endif

namespace {

using Update = void (*)(XXH3_state_t*, const char*, size_t);

void update_portable(XXH3_state_t* state, const char* data, size_t size) {
  XXH3_128bits_update(state, data, size);
}

Update pick_update() {
#ifdef VANTELLE_DIGEST_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return xxh3_128_update_avx2;
#endif
  return update_portable;
}

const Update kUpdate = pick_update();

}  // namespace

Digest128 digest_of(const char* data, size_t size) {
  XXH128_hash_t hash = XXH3_128bits(data, size);
  return {hash.low64, hash.high64};
}

uint64_t hash_of(const char* data, size_t size) {
  return XXH3_64bits(data, size);
}

struct DigestStream::State {
  XXH3_state_t xxh;
};

DigestStream::DigestStream() : state_(std::make_unique<State>()) {
  reset();
}
DigestStream::~DigestStream() = default;
DigestStream::DigestStream(DigestStream&&) noexcept = default;
DigestStream& DigestStream::operator=(DigestStream&&) noexcept = default;

void DigestStream::reset() {
  XXH3_128bits_reset(&state_->xxh);
}

void DigestStream::update(const char* data, size_t size) {
  kUpdate(&state_->xxh, data, size);
}

Digest128 DigestStream::digest() const {
  XXH128_hash_t hash = XXH3_128bits_digest(&state_->xxh);
  return {hash.low64, hash.high64};
}

}  // namespace vantelle

// XXH3's update built for AVX2 (this file alone is compiled with -mavx2),
// taken by digest.cpp where the processor has it. The state is the one
// digest.cpp makes: both take the library's header whole.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstddef>

namespace vantelle {

void xxh3_128_update_avx2(XXH3_state_t* state, const char* data, size_t size) {
  XXH3_128bits_update(state, data, size);
}

}  // namespace vantelle

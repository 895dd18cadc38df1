// The one loop over iconv that the host's converters share: it gives the
// conversion more room each time iconv runs out of it (E2BIG), so that a
// text converts in one call whatever it grows to.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vantelle {

// Converts `text` with `cd` into `out` after its first `*written` bytes until
// the text is used up or a character does not convert (or is cut off by the
// end); *written moves past what was written, and the bytes of `out` after
// it are room, not text. Leaves the shift state of `cd` as the text left it.
// Returns the bytes of `text` taken.
size_t iconv_into(iconv_t cd, std::string_view text, std::string& out, size_t* written);

}  // namespace vantelle

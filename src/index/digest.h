// The digest that stands for a text in the index's tables of seen rows and
// threads (XXH3-128, the host's): two different texts share one with a
// chance far below that of a disk error, however many rows there are.
#pragma once

#include <string>
#include <string_view>

#include "platform/digest.h"

namespace vantelle {

using Digest = Digest128;

inline Digest digest_of(std::string_view bytes) {
  return digest_of(bytes.data(), bytes.size());
}

// Appends `field` and its length to `key`: the fields of a key made so
// stay apart whatever bytes they hold.
void append_field(std::string& key, std::string_view field);

}  // namespace vantelle

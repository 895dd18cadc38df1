// A 128-bit digest of a text, which stands for the text in the index's
// tables of seen rows and threads: two different texts share one with a
// chance far below that of a disk error, however many rows there are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantelle {

struct Digest {
  uint64_t lo = 0, hi = 0;
  bool operator==(const Digest&) const = default;
};

// The digest of `bytes` (the 128-bit MurmurHash3 of x64, seed 0).
Digest digest_of(std::string_view bytes);

// Appends `field` and its length to `key`: the fields of a key made so
// stay apart whatever bytes they hold.
void append_field(std::string& key, std::string_view field);

}  // namespace vantelle

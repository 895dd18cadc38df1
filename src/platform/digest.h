// A 128-bit digest of a stream of bytes (XXH3-128), fed a piece at a time:
// two texts with one digest are taken for the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vantelle {

struct Digest128 {
  uint64_t low = 0;
  uint64_t high = 0;
  bool operator==(const Digest128&) const = default;
};

// The digest of `size` bytes at `data`, taken at once.
Digest128 digest_of(const char* data, size_t size);

// A 64-bit hash of `size` bytes at `data` (XXH3-64), for tables.
uint64_t hash_of(const char* data, size_t size);

class DigestStream {
 public:
  DigestStream();
  ~DigestStream();
  DigestStream(DigestStream&&) noexcept;
  DigestStream& operator=(DigestStream&&) noexcept;

  // Starts a new text.
  void reset();
  // The next `size` bytes of the text.
  void update(const char* data, size_t size);
  // The digest of the text so far.
  Digest128 digest() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vantelle

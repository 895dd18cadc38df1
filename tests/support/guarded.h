// Bytes placed right before a page the process may not touch, so that a
// scan or a copy that reads or writes one byte past the end it was given
// faults at once instead of meeting whatever lies there.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vantelle::test {

// One guarded region, reused by each placing: a test places thousands of
// texts against the guard at the cost of a copy each.
class GuardedBytes {
 public:
  GuardedBytes();
  ~GuardedBytes();
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  // A copy of `bytes` whose last byte is the last before the guard. Valid
  // until the next call.
  std::string_view place(std::string_view bytes) {
    char* at = room(bytes.size());
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return std::string_view(at, bytes.size());
  }
  // `size` writable bytes that end at the guard, for output. Valid until
  // the next call.
  char* room(size_t size) {
    if (size > kMaxSize) std::abort();
    return guard_ - size;
  }

  // The most bytes that fit before the guard.
  static constexpr size_t kMaxSize = 64 * 1024;

 private:
  char* region_ = nullptr;  // kMaxSize bytes (whole pages), then the guard page
  char* guard_ = nullptr;   // the first byte of the guard page
};

}  // namespace vantelle::test

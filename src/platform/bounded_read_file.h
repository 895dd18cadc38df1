// The part of reading a file that every system host shares: a file yields
// at most the bytes it held when it was opened, so reading a file that the
// run appends to always ends, and a file cut shorter meanwhile ends where
// it now ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/host.h"

namespace vantelle {

class BoundedReadFile : public ReadFile {
 public:
  explicit BoundedReadFile(uint64_t length) : remaining_(length) {}

  ReadStatus read(char* buf, size_t size, size_t* got) final {
    *got = 0;
    if (remaining_ == 0) return ReadStatus::kEnd;
    ReadStatus status =
        read_some(buf, static_cast<size_t>(std::min<uint64_t>(size, remaining_)), got);
    if (status == ReadStatus::kData) remaining_ -= *got;
    return status;
  }

 protected:
  // Reads up to `size` bytes, at least one: kData with *got > 0, kEnd when
  // the file holds no more, kError on a failure of the device.
  virtual ReadStatus read_some(char* buf, size_t size, size_t* got) = 0;

 private:
  uint64_t remaining_;
};

}  // namespace vantelle

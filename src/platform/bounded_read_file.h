// The part of reading a file that every system host shares: a file yields
// at most the bytes it held when it was opened, so reading a file that the
// run appends to always ends, and a file cut shorter meanwhile ends where
// it now ends, with a read error. A stream of no known length (a pipe, a
// terminal) ends where it ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/interrupts.h"

namespace vantelle {

class BoundedReadFile : public ReadFile {
 public:
  // The length of a stream of no known length.
  static constexpr uint64_t kStream = UINT64_MAX;

  explicit BoundedReadFile(uint64_t length) : remaining_(length), bounded_(length != kStream) {}

  ReadStatus read(char* buf, size_t size, size_t* got) final {
    *got = 0;
    if (remaining_ == 0) return ReadStatus::kEnd;
    ReadStatus status =
        read_some(buf, static_cast<size_t>(std::min<uint64_t>(size, remaining_)), got);
    if (status == ReadStatus::kData) remaining_ -= *got;
    // Short of the length at open: another program cut the file. (A read
    // that an interrupt ended is no failure.)
    if (status == ReadStatus::kEnd && bounded_ && interrupt_signal() == 0) {
      cut_short_ = true;
      return ReadStatus::kError;
    }
    return status;
  }

  std::string error() const final { return cut_short_ ? kCutShort : device_error(); }

 protected:
  // Reads up to `size` bytes, at least one: kData with *got > 0, kEnd when
  // the file holds no more (or the run was interrupted), kError on a
  // failure of the device.
  virtual ReadStatus read_some(char* buf, size_t size, size_t* got) = 0;
  // The system's reason for the last failed read_some.
  virtual std::string device_error() const { return {}; }

 private:
  uint64_t remaining_;
  bool bounded_;
  bool cut_short_ = false;
};

}  // namespace vantelle

// Hands the bytes behind a reader of a file read in place back to the host
// a step at a time, so that a long log does not stay in memory as a whole
// while the reader moves through it, and the host is not called per line.
#pragma once

#include <cstddef>

#include "platform/host.h"

namespace vantelle {

class ReleaseBehind {
 public:
  // The reader of `file` is at `pos`: the bytes before it go back once it
  // moved a step past the last release.
  void at(ReadFile& file, size_t pos) {
    if (pos - released_ < kStep) return;
    file.release_before(pos);
    released_ = pos;
  }

  static constexpr size_t kStep = 1024 * 1024;

 private:
  size_t released_ = 0;  // the bytes before this were handed back
};

}  // namespace vantelle

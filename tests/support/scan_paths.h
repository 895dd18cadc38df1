// The scan paths of this build and processor, and a way to take each one
// in turn, so that every path is held to the others.
#pragma once

#include <vector>

#include "io/byte_scan.h"

namespace vantelle::test {

// Every path up to the widest this build and processor have.
inline std::vector<ScanPath> scan_paths() {
  std::vector<ScanPath> all;
  for (ScanPath p : {ScanPath::kPortable, ScanPath::kSse2, ScanPath::kAvx2}) {
    if (p <= kWidestScanPath) all.push_back(p);
  }
  return all;
}

// Narrows the scans to `path` for the life of the object.
class ScanPathScope {
 public:
  explicit ScanPathScope(ScanPath path) : saved_(g_scan_path) { g_scan_path = path; }
  ~ScanPathScope() { g_scan_path = saved_; }
  ScanPathScope(const ScanPathScope&) = delete;
  ScanPathScope& operator=(const ScanPathScope&) = delete;

 private:
  ScanPath saved_;
};

}  // namespace vantelle::test

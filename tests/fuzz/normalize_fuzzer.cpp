// Fuzzes the name normalisation alone: blank removal and the half-width fold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/cut_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem =
      vantelle::fuzz::check_normalize(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "normalisation rule broken: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}

// Fuzzes a whole cut: command line, WRITER.LST, one or two logs and an
// optional host fault, read from the input bytes (see cut_harness.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/cut_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem =
      vantelle::fuzz::check_cut(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "cut rule broken: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}

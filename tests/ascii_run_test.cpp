// The copy of a run of ASCII on every path this build and processor have,
// held to a byte-by-byte copy at every start and length, its bytes and its
// room each right before a guard page, which a read or write past hits.
#include "io/ascii_run.h"

#include <gtest/gtest.h>

#include <string>

#include "support/guarded.h"
#include "support/scan_paths.h"

namespace vantelle::test {
namespace {

TEST(AsciiRun, CopiesTheRunAtEveryStartAndLength) {
  // Runs of every length from 0 to about 100, between bytes of 0x80 and up.
  std::string text;
  uint32_t x = 99;
  while (text.size() < 400) {
    x = x * 1103515245 + 12345;
    text.append((x >> 16) % 100, 'a' + static_cast<char>(text.size() % 26));
    text += static_cast<char>(0x80 + (x >> 8) % 0x80);
  }
  GuardedBytes in, out;
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    for (size_t from = 0; from < 120; ++from) {
      for (size_t n = 0; from + n <= text.size(); ++n) {
        size_t want = 0;
        while (want < n && static_cast<unsigned char>(text[from + want]) < 0x80) ++want;
        std::string_view run = in.place(std::string_view(text).substr(from, n));
        char* room = out.room(n);
        size_t got = copy_ascii_run(run.data(), n, room);
        ASSERT_EQ(got, want) << "path " << static_cast<int>(path) << " from " << from << " n " << n;
        ASSERT_EQ(std::string_view(room, want), run.substr(0, want))
            << "from " << from << " n " << n;
      }
    }
  }
}

}  // namespace
}  // namespace vantelle::test

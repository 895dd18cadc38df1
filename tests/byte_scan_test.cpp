// The byte scans on every path this build and processor have (portable,
// SSE2, AVX2), each held to a byte-by-byte search: at every start and
// length, and through a cursor that skips ahead as the cutting loop does.
#include "io/byte_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scan_paths.h"

namespace vantelle::test {
namespace {

// Text with the searched bytes now and then, bytes above 0x7F among them.
std::string sample(size_t size) {
  std::string text;
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245 + 12345;
    unsigned r = (x >> 16) % 40;
    text += r == 0 ? '<' : r == 1 ? '&' : r == 2 ? '\r' : static_cast<char>(0x80 + r);
  }
  return text;
}

TEST(ByteScan, FindsTheFirstByteAtEveryStartAndLength) {
  const std::string text = sample(300);
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    for (size_t from = 0; from < 70; ++from) {
      for (size_t to = from; to <= text.size(); ++to) {
        const char* begin = text.data() + from;
        const char* end = text.data() + to;
        const char* want = begin;
        while (want != end && *want != '<' && *want != '&') ++want;
        ASSERT_EQ((find_first_byte<'<', '&'>(begin, end)), want)
            << "path " << static_cast<int>(path) << " from " << from << " to " << to;
      }
    }
  }
}

TEST(ByteScan, CursorYieldsEveryHitAfterEachSkip) {
  const std::string text = sample(20000);
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    for (size_t size : {size_t{0}, size_t{63}, size_t{64}, size_t{65}, size_t{5000}, text.size()}) {
      // Skips ahead after every fifth hit, by up to 300 bytes: within the
      // block, into a later block of the window, and past the window.
      ByteCursor<'<', '&', '\r'> cursor(text.data(), size);
      auto first_hit = [&](size_t from) {
        while (from < size && text[from] != '<' && text[from] != '&' && text[from] != '\r') ++from;
        return from;
      };
      size_t at = 0, hits = 0;
      while (const char* q = cursor.next()) {
        ASSERT_EQ(static_cast<size_t>(q - text.data()), first_hit(at))
            << "path " << static_cast<int>(path) << " size " << size;
        at = static_cast<size_t>(q - text.data()) + 1;
        if (++hits % 5 == 0) {
          at += hits % 300;
          cursor.skip_to(text.data() + at);
        }
      }
      // Only the bytes after the last whole block may hold hits not yielded.
      EXPECT_GE(first_hit(at) + 63, size) << "path " << static_cast<int>(path) << " size " << size;
      EXPECT_GE(hits, size / 100);
    }
  }
}

}  // namespace
}  // namespace vantelle::test

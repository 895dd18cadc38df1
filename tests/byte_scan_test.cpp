// The byte scans on every path this build and processor have (portable,
// SSE2, AVX2), each held to a byte-by-byte search: at every start and
// length, and block by block as the body-line writer takes them, each span
// also placed right before a guard page, which a read past its end hits.
#include "io/byte_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/guarded.h"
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

// The first and the last byte in [begin, end) that is '<' or '&', or end.
const char* first_by_bytes(const char* begin, const char* end) {
  while (begin != end && *begin != '<' && *begin != '&') ++begin;
  return begin;
}
const char* last_by_bytes(const char* begin, const char* end) {
  for (const char* q = end; q != begin;) {
    if (*--q == '<' || *q == '&') return q;
  }
  return end;
}

TEST(ByteScan, FindsTheFirstAndTheLastByteAtEveryStartAndLength) {
  const std::string text = sample(300);
  GuardedBytes guarded;
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    for (size_t from = 0; from < 70; ++from) {
      for (size_t to = from; to <= text.size(); ++to) {
        std::string_view in_text(text.data() + from, to - from);
        for (std::string_view span : {in_text, guarded.place(in_text)}) {
          const char* begin = span.data();
          const char* end = begin + span.size();
          ASSERT_EQ((find_first_byte<'<', '&'>(begin, end)), first_by_bytes(begin, end))
              << "path " << static_cast<int>(path) << " from " << from << " to " << to;
          ASSERT_EQ((find_last_byte<'<', '&'>(begin, end)), last_by_bytes(begin, end))
              << "path " << static_cast<int>(path) << " from " << from << " to " << to;
        }
      }
    }
  }
}

TEST(ByteScan, BlockMasksMarkEveryByteSought) {
  const std::string text = sample(64 * 40 + 7);
  GuardedBytes guarded;
  for (ScanPath path : scan_paths()) {
    ScanPathScope scope(path);
    // From every start within a block, so that no path leans on alignment;
    // the blocks end at the guard.
    for (size_t from = 0; from < 64; ++from) {
      const size_t blocks = (text.size() - from) / 64;
      std::vector<uint64_t> masks(blocks);
      std::string_view span = guarded.place(std::string_view(text).substr(from, blocks * 64));
      scan_detail::block_masks<'<', '&', '\r'>(span.data(), blocks, masks.data());
      for (size_t i = 0; i < blocks * 64; ++i) {
        char c = text[from + i];
        bool want = c == '<' || c == '&' || c == '\r';
        ASSERT_EQ((masks[i / 64] >> (i % 64) & 1) != 0, want)
            << "path " << static_cast<int>(path) << " from " << from << " at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vantelle::test

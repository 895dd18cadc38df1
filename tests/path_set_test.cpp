// The compact set of post file paths: entries of every length, whose
// lengths take one, two or three bytes, found again after the table grew,
// whether the growth places entries by the hash bits their slots keep or,
// past the table size those bits cover, by hashing the entries again.
#include "cutting/path_set.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace vantelle {
namespace {

template <class Set>
class PathSetTest : public ::testing::Test {};

// PathSet itself, and a set whose slots keep so few hash bits that its
// table outgrows them after 64 slots.
using Sets = ::testing::Types<PathSet, BasicPathSet<6>>;
TYPED_TEST_SUITE(PathSetTest, Sets);

TYPED_TEST(PathSetTest, HoldsEntriesOfEveryLengthAcrossGrowth) {
  // Around the lengths where the length prefix takes another byte (128,
  // 16384), and entries that are prefixes of one another.
  const std::vector<size_t> lengths = {0,   1,     2,     127,   128,    129,    255,
                                       256, 16383, 16384, 16385, 100000, 2097152};
  TypeParam set;
  std::vector<std::string> entries;
  for (size_t n : lengths) {
    std::string path(n, 'x');
    if (n > 0) path.back() = static_cast<char>('0' + n % 10);
    entries.push_back(path);
    entries.push_back(std::string(n, 'y'));
  }
  // Enough short ones after the long ones that the table grows several
  // times and must place every entry again.
  for (int i = 0; i < 500; ++i) entries.push_back("C" + std::to_string(i) + ".TXT");

  for (const std::string& e : entries) set.insert(e);
  EXPECT_EQ(set.size(), entries.size() - 1);  // the two empty entries are one
  for (const std::string& e : entries) EXPECT_TRUE(set.contains(e)) << e.size();

  for (const std::string& e : entries) set.insert(e);
  EXPECT_EQ(set.size(), entries.size() - 1);

  for (size_t n : {size_t{3}, size_t{126}, size_t{130}, size_t{16386}}) {
    EXPECT_FALSE(set.contains(std::string(n, 'x'))) << n;
  }
  EXPECT_FALSE(set.contains(std::string(128, 'x')));  // 128 'x' end in '8'
  EXPECT_FALSE(set.contains("C500.TXT"));

  std::vector<std::string> seen;
  set.for_each([&seen](std::string_view e) { seen.emplace_back(e); });
  ASSERT_EQ(seen.size(), set.size());
  EXPECT_EQ(seen.front(), entries[0]);
  EXPECT_EQ(seen.back(), entries.back());
}

TYPED_TEST(PathSetTest, EmptySetHoldsNothing) {
  TypeParam set;
  set.prefetch("A.TXT");
  EXPECT_FALSE(set.contains(""));
  EXPECT_EQ(set.size(), 0u);
}

TEST(PathSetLimitTest, SetFullUpToItsOffsetsRefusesMoreAndKeepsWhatItHolds) {
  // 14 bits of offset: entries up to byte 16383.
  BasicPathSet<50> set;
  std::vector<std::string> held;
  bool refused = false;
  for (int i = 0; i < 2000 && !refused; ++i) {
    std::string path = "D" + std::to_string(i) + ".TXT";
    try {
      set.insert(path);
      held.push_back(path);
    } catch (const std::bad_alloc&) {
      refused = true;
      EXPECT_FALSE(set.contains(path));
    }
  }
  ASSERT_TRUE(refused);
  EXPECT_GT(held.size(), 1000u);
  EXPECT_EQ(set.size(), held.size());
  for (const std::string& p : held) EXPECT_TRUE(set.contains(p)) << p;
}

}  // namespace
}  // namespace vantelle

// The compact set of post file paths: entries of every length, whose
// lengths take one, two or three bytes, found again after the table grew.
#include "cutting/path_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelle {
namespace {

TEST(PathSetTest, HoldsEntriesOfEveryLengthAcrossGrowth) {
  // Around the lengths where the length prefix takes another byte (128,
  // 16384), and entries that are prefixes of one another.
  const std::vector<size_t> lengths = {0,   1,     2,     127,   128,    129,    255,
                                       256, 16383, 16384, 16385, 100000, 2097152};
  PathSet set;
  std::vector<std::string> entries;
  for (size_t n : lengths) {
    std::string path(n, 'x');
    if (n > 0) path.back() = static_cast<char>('0' + n % 10);
    entries.push_back(path);
    entries.push_back(std::string(n, 'y'));
  }
  // Enough short ones after the long ones that the table grows several
  // times and must read every entry back.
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
}

TEST(PathSetTest, EmptySetHoldsNothing) {
  PathSet set;
  EXPECT_FALSE(set.contains(""));
  EXPECT_EQ(set.size(), 0u);
}

}  // namespace
}  // namespace vantelle

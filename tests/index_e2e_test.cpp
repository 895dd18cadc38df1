// The rows of the -i runs as the built binary, in a fresh directory with
// LC_ALL=C (and under Wine, as the Windows build).
#include <gtest/gtest.h>

#include "support/cut_case.h"
#include "support/index_cases.h"
#include "support/two_posts.h"

namespace vantelle::test {
namespace {

class IndexBinaryTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexBinaryTest, Binary) {
  const IndexCase& c = GetParam();
  expect_pages(c, run_binary(c.args, c.inputs), run_binary(without_index(c.args), c.inputs));
}

INSTANTIATE_TEST_SUITE_P(Runs, IndexBinaryTest, ::testing::ValuesIn(IndexCases()),
                         [](const auto& row) { return row.param.name; });

TEST(IndexBinaryRuns, TwoRunsIntoOneDirectory) {
  check_two_runs(+[](const std::vector<std::string>& args, const FileMap& inputs) {
    return run_binary(args, inputs);
  });
}

// A directory in the way of INDEX.HTM: named with the system's reason, the
// run fails, and nothing is left behind.
TEST(IndexBinaryRuns, IndexThatCannotBeReplaced) {
  RunResult r = run_binary({"-i", "a.log"}, {{"a.log", kLog}, {"INDEX.HTM/", ""}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "vantelle: INDEX.HTM: Is a directory\n");
  EXPECT_EQ(r.files.count("INDEX.TMP"), 0u);
  EXPECT_EQ(r.console, banner() + file_header("a.log") + listing1() + listing2());
}

}  // namespace
}  // namespace vantelle::test

// Replays the fuzzers' inputs through the same harness: every seed and
// every input that once broke a rule (tests/fuzz/regressions/) must keep all
// rules now, and runs of the harness must not depend on each other.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/cut_harness.h"
#include "support/cut_case.h"

namespace fs = std::filesystem;

namespace vantelle::fuzz {
namespace {

const fs::path kFuzzDir = fs::path(VANTELLE_EXAMPLES) / ".." / "tests" / "fuzz";

using test::read_file;

// The files of one corpus directory, in name order.
std::vector<fs::path> corpus(const std::string& name) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(kFuzzDir / name)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(FuzzSeeds, EveryCutSeedKeepsTheRules) {
  std::vector<fs::path> seeds = corpus("corpus/cut");
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    EXPECT_EQ(check_cut(read_file(seed)), "") << seed.filename();
  }
}

TEST(FuzzSeeds, EveryNameSeedKeepsTheRules) {
  std::vector<fs::path> seeds = corpus("corpus/normalize");
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    EXPECT_EQ(check_normalize(read_file(seed)), "") << seed.filename();
  }
}

// A run leaves nothing behind that a later run could see: the seeds give
// the same outcome cut forwards, backwards and each on its own.
TEST(FuzzHarness, RunsDoNotDependOnEachOther) {
  std::vector<CutInput> inputs;
  for (const fs::path& seed : corpus("corpus/cut")) {
    inputs.push_back(parse_cut_input(read_file(seed)));
  }
  std::vector<CutOutcome> forwards;
  for (const CutInput& input : inputs) forwards.push_back(run_cut(input));
  for (size_t i = inputs.size(); i-- > 0;) {
    EXPECT_TRUE(run_cut(inputs[i]) == forwards[i]) << i;
  }
  // The seeds make the tool do something: cut posts and fail on faults.
  size_t failed = 0, posts = 0;
  for (const CutOutcome& out : forwards) {
    failed += out.status == 1;
    posts += out.files.size() > 4;
  }
  EXPECT_GE(failed, 5u);
  EXPECT_GE(posts, 5u);
}

TEST(FuzzHarness, SplitsTheInputIntoItsParts) {
  struct Row {
    std::string bytes;
    std::vector<std::string> args;
    std::string writer_list;  // empty: none
    std::vector<std::string> logs;
    HostCall call;
    size_t nth;
  };
  const Row rows[] = {
      {"plain log", {"a.log"}, "", {"plain log"}, HostCall::kOpen, 0},
      {"-l\x1e\x1e"
       "A",
       {"-l", "a.log"},
       "",
       {"A"},
       HostCall::kOpen,
       0},
      {"!w12 -d  x.log\x1ew:n\x1e"
       "A\x1e"
       "B\x1e"
       "C",
       {"-d", "x.log"},
       "w:n",
       {"A",
        "B\x1e"
        "C"},
       HostCall::kWrite,
       12},
      {"!r3 !c0 !x1 -_\x1e\x1e"
       "A",
       {"!x1", "-_"},
       "",
       {"A"},
       HostCall::kClose,
       0},
      {"* * * * * -l\x1e", {"*", "*", "*", "*", "-l"}, "", {""}, HostCall::kOpen, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    CutInput in = parse_cut_input(row.bytes);
    EXPECT_EQ(in.args, row.args);
    EXPECT_EQ(in.has_writer_list, !row.writer_list.empty());
    EXPECT_EQ(in.writer_list, row.writer_list);
    EXPECT_EQ(in.logs, row.logs);
    EXPECT_EQ(in.fault_call, row.call);
    EXPECT_EQ(in.fault_nth, row.nth);
  }
  EXPECT_EQ(parse_cut_input("!m7 -l\x1e\x1e"
                            "A")
                .in_place_run,
            7u);
}

// Inputs that once broke a rule, by the file that holds each.
std::string regression(const std::string& name) {
  return read_file(kFuzzDir / "regressions" / name);
}

// The in-memory host matched '*' by backtracking over every split: a few
// dozen stars in a file argument took longer than the universe has.
TEST(FuzzRegression, ManyStarsInAFileArgument) {
  std::string input = regression("many_stars");
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(check_cut(input), "");
}

// A UTF-8 log whose read failed inside its first block, in the middle of a
// character: the encoding was told from the bytes read as if more would
// come, while the same bytes as a whole file end in a broken character and
// read as Shift-JIS, so the cut differed from that of the file ending there.
TEST(FuzzRegression, Utf8HeadEndedByAReadError) {
  std::string input = regression("utf8_head_ended_by_a_read_error");
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(check_cut(input), "");
}

// A post whose file could not be made went to JUNK.TXT; its twin later in
// the run, which would have been passed over, was cut and listed instead.
// The rule took that listing line for the failed post's.
TEST(FuzzRegression, FailedPostFileWithATwinLater) {
  std::string input = regression("failed_post_file_with_a_twin_later");
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(check_cut(input), "");
}

}  // namespace
}  // namespace vantelle::fuzz

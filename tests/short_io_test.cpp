// The built binary on a host whose reads and writes come back short or
// fail with EINTR at random (an LD_PRELOAD shim, with files read rather
// than mapped): every run must leave exactly what a clean run leaves, to
// the byte, on the console, on standard error, in its status and files.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/cut_case.h"
#include "support/sjis.h"
#include "support/two_posts.h"

namespace vantelle::test {
namespace {

std::string shim_env(int seed) {
  // A sanitized binary would refuse a library loaded before its runtime.
  return std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") +
         shell_quote(VANTELLE_IO_SHIM) + " VANTELLE_SHIM_SEED=" + std::to_string(seed);
}

// Many posts and long lines: several read blocks and output buffers.
std::string large_log() {
  std::string log;
  for (int i = 0; i < 3000; ++i) {
    log += kPost1 + std::string(static_cast<size_t>(i % 7) * 300, 'x') + "\r\n";
    log += "<hr>" + std::string(1000, 'j') + "\r\n";
  }
  return log + kPost2;
}

TEST(ShortIo, RunsOnAHostOfShortAndInterruptedCallsMatchACleanRun) {
  if (windows_binary()) GTEST_SKIP() << "the shim is for the POSIX binary";
  const std::string board = read_file(std::filesystem::path(VANTELLE_EXAMPLES) / "board.log");
  const std::string writers = sjis("mori:森野みどり\r\nkawa:川端\r\n");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    FileMap inputs;
    const char* locale;
  };
  const Row rows[] = {
      {"board", {"board.log"}, {{"board.log", board}}, "C"},
      {"library and comment cut", {"-lc", "board.log"}, {{"board.log", board}}, "C.UTF-8"},
      {"writer directories",
       {"-d", "board.log"},
       {{"board.log", board}, {"WRITER.LST", writers}},
       "C"},
      {"large log", {"big.log", "none.log"}, {{"big.log", large_log()}}, "C"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunResult clean = run_binary(row.args, row.inputs, row.locale);
    ASSERT_GE(clean.status, 0);
    for (int seed : {1, 2, 3}) {
      SCOPED_TRACE(seed);
      RunResult shaken = run_binary(row.args, row.inputs, row.locale, shim_env(seed));
      EXPECT_EQ(shaken.console, clean.console);
      EXPECT_EQ(shaken.errors, clean.errors);
      EXPECT_EQ(shaken.status, clean.status);
      EXPECT_TRUE(shaken.files == clean.files);
    }
  }
}

}  // namespace
}  // namespace vantelle::test

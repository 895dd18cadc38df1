// A line, header or field that cannot get the memory it needs: the input
// file fails with a read error and the reason, what was cut stays, and the
// run goes on with the next file. In-process the line buffer is made to
// fail past a limit; as the built binary, memory really runs out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/two_posts.h"

namespace fs = std::filesystem;

namespace vantelle::test {
namespace {

TEST(OutOfMemory, LineThatCannotBeHeldFailsItsFileAndTheRunGoesOn) {
  // Posts before the long line are cut; the long line, without a line end,
  // runs far past the limit.
  const std::string long_line(3 * 1024 * 1024, 'z');
  struct Row {
    const char* name;
    std::string log;
    std::string listed;     // the console lines of a.log's posts
    std::string post_file;  // C2415304.TXT after the run
  };
  const Row rows[] = {
      {"in a body", kPost1 + long_line, listing1(), kPost1},
      {"in a header", kPost1 + "<hr>" + long_line, listing1(), kPost1},
      {"before the first post", long_line + "\r\n" + kPost1, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryHost host;
    host.files["a.log"] = row.log;
    host.files["b.log"] = kPost2;
    int status;
    {
      RunState st(host);
      st.options.line_limit = 1024 * 1024;
      status = run_vantelle(st, {"vantelle", "a.log", "b.log"});
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(host.console, banner() + file_header("a.log") + row.listed +
                                "in_file read error !!\n" + file_header("b.log") + listing2());
    EXPECT_EQ(host.errors, "vantelle: a.log: Cannot allocate memory\n");
    if (!row.post_file.empty()) {
      EXPECT_EQ(host.files["C2415304.TXT"], row.post_file);
    }
    EXPECT_EQ(host.files["C2508000.TXT"], kPost2 + "\r\n");
  }
}

// A 1 GB line of NUL bytes (a sparse file) under a 200 MB address space
// limit: it can neither be mapped nor gathered.
TEST(OutOfMemory, BinaryUnderAMemoryLimitReportsAndCutsTheNextFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
#endif
  fs::path dir =
      fs::temp_directory_path() / ("vantelle-memory-" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  { std::ofstream(dir / "a.log", std::ios::binary) << kPost1; }
  fs::resize_file(dir / "a.log", kPost1.size() + (size_t{1} << 30));
  { std::ofstream(dir / "b.log", std::ios::binary) << kPost2; }
  std::string command = "cd " + shell_quote(dir.string()) + " && ulimit -v 200000 && LC_ALL=C " +
                        shell_quote(VANTELLE_BIN) + " a.log b.log >stdout 2>stderr";
  int rc = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  EXPECT_EQ(read_file(dir / "stdout"), banner() + file_header("a.log") + listing1() +
                                           "in_file read error !!\n" + file_header("b.log") +
                                           listing2());
  EXPECT_EQ(read_file(dir / "stderr"), "vantelle: a.log: Cannot allocate memory\n");
  EXPECT_EQ(read_file(dir / "C2508000.TXT"), kPost2 + "\r\n");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantelle::test

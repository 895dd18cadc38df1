// File arguments with wildcards on POSIX hosts: the system's host matches
// exactly what glob(3) matches (regular files only), and an argument of
// any depth is expanded without running out of stack.
#include <glob.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/system_host.h"
#include "support/cut_case.h"
#include "support/two_posts.h"

namespace fs = std::filesystem;

namespace vantelle::test {
namespace {

// The regular files glob(3) matches, in byte order.
std::vector<std::string> globbed(const std::string& pattern) {
  std::vector<std::string> found;
  glob_t matches;
  // A pattern without matches gives a nonzero result, which leaves the list empty.
  if (::glob(pattern.c_str(), 0, nullptr, &matches) == 0) {
    for (size_t i = 0; i < matches.gl_pathc; ++i) {
      std::error_code ec;
      // The test follows links, so link.log counts and dlink does not; with the error code,
      // dangling.log yields false instead of throwing.
      if (fs::is_regular_file(matches.gl_pathv[i], ec)) found.emplace_back(matches.gl_pathv[i]);
    }
  }
  ::globfree(&matches);
  // glob(3) sorts by the locale's collation, so both lists are sorted again by bytes before they
  // are compared.
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Wildcards, SystemHostMatchesWhatGlobMatches) {
  fs::path root =
      fs::temp_directory_path() / ("vantelle-wildcards-" + std::to_string(std::random_device()()));
  for (const char* dir : {"d", "d/e", "d/.h", "x.log.d", "[ab]"})
    fs::create_directories(root / dir);
  for (const char* file : {"a.log", "b.log", ".hidden.log", "ab", "a*b", "[ab]/in", "d/c.log",
                           "d/e/f.log", "d/.h/g.log", "x.log.d/y"}) {
    std::ofstream(root / file) << "x";
  }
  // Link targets are relative to the directory of the link, here the root.
  fs::create_symlink("a.log", root / "link.log");
  fs::create_symlink("d", root / "dlink");
  fs::create_symlink("none", root / "dangling.log");
  fs::path old = fs::current_path();
  fs::current_path(root);
  std::unique_ptr<Host> host = make_system_host();
  for (const char* pattern :
       {"*",       "*.log",         ".*",      "?.log",   "[ab].log",  "[!a].log", "[a-c]*",
        "a\\*b",   "a\\*",          "*/*",     "*/*/*",   "d/*/*.log", "d/.*/*",   "*//*.log",
        "./*.log", ".//d/../*.log", "*.log/*", "dlink/*", "[ab]/*",    "[ab",      "nothing*",
        "/*",      "d/e/",          "**"}) {
    SCOPED_TRACE(pattern);
    std::vector<std::string> found = host->find_files(pattern);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, globbed(pattern));
  }
  // Leave the directory before removing it; the checks above do not stop the test, so a mismatch
  // still reaches this cleanup.
  fs::current_path(old);
  fs::remove_all(root);
}

TEST(Wildcards, ArgumentOfThousandsOfComponentsMatchesNothingAndTheRunGoesOn) {
  std::string deep;
  for (int i = 0; i < 2400; ++i) deep += "*/";
  deep += "x";
  RunResult r = run_binary({"a.log", deep, "b.log"}, {{"a.log", kLog}, {"b.log", kPost2}});
  // b.log's post is one that a.log held: it is kept once.
  EXPECT_EQ(r.console,
            banner() + file_header("a.log") + listing1() + listing2() + file_header("b.log"));
  EXPECT_EQ(r.files["C2508000.TXT"], kPost2 + "\r\n");
}

}  // namespace
}  // namespace vantelle::test

// A real file system whose inode numbers change between lookups: a FAT
// image mounted with fusefat, the kernel's caches dropped after every close
// (by the preloaded shim), so that a post file reopened later has a new
// number. The second post of a name must not replace the first one's file.
// (fusefat cannot append to a file once it was closed: the second post's
// write then fails, and says so.) Needs root, /dev/fuse, fusefat and
// mkfs.fat (Debian: fusefat, dosfstools); skipped where any is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "support/cut_case.h"
#include "support/sjis.h"
#include "support/two_posts.h"

namespace fs = std::filesystem;

namespace vantelle::test {
namespace {

bool shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// A FAT image mounted at dir/mnt, unmounted at the end.
class FatMount {
 public:
  FatMount() {
    dir_ = fs::temp_directory_path() / ("vantelle-fat-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_ / "mnt");
    if (::geteuid() != 0) {
      why_ = "needs root to mount and to drop the kernel's caches";
    } else if (!fs::exists("/dev/fuse")) {
      why_ = "no /dev/fuse";
    } else if (!shell("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null")) {
      why_ = "fusefat or mkfs.fat is not installed (Debian: fusefat, dosfstools)";
    } else if (::access("/proc/sys/vm/drop_caches", W_OK) != 0) {
      why_ = "the kernel's caches cannot be dropped here";
    } else if (!shell("cd " + shell_quote(dir_.string()) +
                      " && truncate -s 8M fat.img && mkfs.fat fat.img >/dev/null &&"
                      " fusefat -o rw+ fat.img mnt >/dev/null 2>&1")) {
      why_ = "fusefat cannot mount here";
    } else {
      mounted_ = true;
    }
  }
  ~FatMount() {
    if (mounted_) shell("fusermount -u " + shell_quote(mnt().string()) + " 2>/dev/null");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  const std::string& why() const { return why_; }
  fs::path mnt() const { return dir_ / "mnt"; }

 private:
  fs::path dir_;
  std::string why_;
  bool mounted_ = false;
};

TEST(FuseFat, SecondPostOfANameNeverReplacesTheFirstWhenInodeNumbersChange) {
  FatMount fat;
  if (!fat.why().empty()) GTEST_SKIP() << fat.why();
  const std::string again = sjis(
      "<hr><b>三</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月24日(木)15時30分49秒</font><p>\r\n"
      "本文三\r\n");
  // The file of an earlier run that the first post replaces makes the run
  // note the identities of the files it makes from then on.
  std::ofstream(fat.mnt() / "C2508000.TXT", std::ios::binary) << "earlier";
  std::ofstream(fat.mnt() / "A.LOG", std::ios::binary) << kPost2 + kPost1 + again;
  std::string command = "cd " + shell_quote(fat.mnt().string()) +
                        " && LC_ALL=C ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                        shell_quote(VANTELLE_IO_SHIM) + " VANTELLE_SHIM_DROP_CACHES=1 " +
                        shell_quote(VANTELLE_BIN) + " A.LOG >../stdout 2>/dev/null";
  int rc = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  std::string both = kPost1 + again + "\r\n";
  std::string kept = read_file(fat.mnt() / "C2415304.TXT");
  EXPECT_EQ(read_file(fat.mnt() / "C2508000.TXT"), kPost2);
  if (kept == both) {
    EXPECT_EQ(WEXITSTATUS(rc), 0);
  } else {
    // The first post stays; the append the file system refused is named.
    EXPECT_EQ(kept, kPost1);
    EXPECT_NE(read_file(fat.mnt() / ".." / "stdout").find("out_file write error !!"),
              std::string::npos);
    EXPECT_EQ(WEXITSTATUS(rc), 1);
  }
}

// Names that differ in letter case only are one file on FAT, whose inode
// number differs with the spelling: the second post is appended to the
// first one's file, and no file of an earlier run is said to be replaced.
TEST(FuseFat, NamesThatDifferInCaseOnlyKeepBothPosts) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    FileMap inputs;
    std::string first, second;  // the two post files, as the posts name them
  };
  const Row rows[] = {
      {"MonthCodes",
       {"A.LOG"},
       {{"A.LOG", sjis("<hr><b>一</b>　投稿者：<b>森野</b>\r\n"
                       "<font>投稿日：1P月24日(木)15時30分45秒</font><p>\r\n本文一\r\n"
                       "<hr><b>二</b>　投稿者：<b>森野</b>\r\n"
                       "<font>投稿日：10月24日(木)15時30分45秒</font><p>\r\n本文二\r\n")}},
       "a2415304.TXT",
       "A2415304.TXT"},
      {"WriterCodes",
       {"-d", "A.LOG"},
       {{"A.LOG", sjis("<hr><b>一</b>　投稿者：<b>森野</b>\r\n"
                       "<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n本文一\r\n"
                       "<hr><b>二</b>　投稿者：<b>川端</b>\r\n"
                       "<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n本文二\r\n")},
        {"WRITER.LST", sjis("mori:森野\r\nMORI:川端\r\n")}},
       "mori/C2415304.TXT",
       "MORI/C2415304.TXT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FatMount fat;
    if (!fat.why().empty()) GTEST_SKIP() << fat.why();
    RunResult apart = run_in_memory(row.args, row.inputs);
    for (const auto& [path, data] : row.inputs) {
      std::ofstream(fat.mnt() / path, std::ios::binary) << data;
    }
    std::string command = "cd " + shell_quote(fat.mnt().string()) +
                          " && LC_ALL=C ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                          shell_quote(VANTELLE_IO_SHIM) + " VANTELLE_SHIM_DROP_CACHES=1 " +
                          shell_quote(VANTELLE_BIN);
    for (const std::string& arg : row.args) command += " " + shell_quote(arg);
    command += " >../stdout 2>../stderr";
    int rc = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    std::string kept = read_file(fat.mnt() / row.first);
    EXPECT_EQ(read_file(fat.mnt() / ".." / "stderr").find("replaced"), std::string::npos);
    if (kept == apart.files[row.first] + apart.files[row.second]) {
      EXPECT_EQ(WEXITSTATUS(rc), 0);
    } else {
      // The first post stays; the append the file system refused is named.
      EXPECT_EQ(kept, apart.files[row.first]);
      EXPECT_NE(read_file(fat.mnt() / ".." / "stdout").find("out_file write error !!"),
                std::string::npos);
      EXPECT_EQ(WEXITSTATUS(rc), 1);
    }
  }
}

}  // namespace
}  // namespace vantelle::test

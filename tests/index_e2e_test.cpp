// The rows of the -i runs as the built binary, in a fresh directory with
// LC_ALL=C (and under Wine, as the Windows build), and what only real
// processes can show: links at the temporary names, two runs at once in
// one directory, and a real signal while the pages are written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "support/cut_case.h"
#include "support/index_cases.h"
#include "support/sjis.h"
#include "support/two_posts.h"

namespace fs = std::filesystem;

namespace vantelle::test {
namespace {

RunResult binary(const std::vector<std::string>& args, const FileMap& inputs) {
  return run_binary(args, inputs);
}

class IndexBinaryTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexBinaryTest, Binary) {
  const IndexCase& c = GetParam();
  expect_pages(c, run_binary(c.args, c.inputs), run_binary(without_index(c.args), c.inputs));
}

INSTANTIATE_TEST_SUITE_P(Runs, IndexBinaryTest, ::testing::ValuesIn(IndexCases()),
                         [](const auto& row) { return row.param.name; });

TEST(IndexBinaryRuns, TwoRunsIntoOneDirectory) {
  check_two_runs(&binary);
}

TEST(IndexBinaryRuns, ThreeRunsOverOneLog) {
  check_repeated_runs(&binary);
}

TEST(IndexBinaryRuns, IndexAlone) {
  check_index_alone(&binary);
}

// A directory in the way of INDEX.HTM: named with the system's reason, the
// run fails, and nothing is left behind.
TEST(IndexBinaryRuns, IndexThatCannotBeReplaced) {
  RunResult r = run_binary({"-i", "a.log"}, {{"a.log", kLog}, {"INDEX.HTM/", ""}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "vantelle: INDEX.HTM: Is a directory\n");
  EXPECT_EQ(r.files.count("THREAD.HTM"), 0u);
  for (const auto& [path, data] : r.files) EXPECT_EQ(path.find(".TMP."), std::string::npos);
  EXPECT_EQ(r.console, banner() + file_header("a.log") + listing1() + listing2());
}

// --- Real processes ----------------------------------------------------------

// A fresh directory `work` with a LST.TXT of `lines` posts (every
// `stride`-th file there) and pages of an earlier run, and a place beside it.
class IndexDir {
 public:
  IndexDir(size_t lines, size_t stride) {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("vantelle-index-" + std::to_string(rd()));
    fs::create_directories(work());
    std::string lst;
    for (size_t i = 0; i < lines; ++i) {
      std::string file =
          "C" + std::to_string(10 + i % 20) + std::to_string(100000 + i).substr(1) + ".TXT";
      lst +=
          lst_line(file, sjis("森野"), sjis(i % 4 ? "Re: 雪の日" : "雪の日") + std::to_string(i));
      if (i % stride == 0) write(file, "x");
    }
    write("LST.TXT", lst);
    write("INDEX.HTM", kOld);
    write("THREAD.HTM", kOld);
  }
  ~IndexDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path work() const { return root_ / "work"; }
  fs::path beside(const std::string& name) const { return root_ / name; }
  void write(const std::string& name, const std::string& data) const {
    std::ofstream(work() / name, std::ios::binary) << data;
  }
  std::string read(const std::string& name) const { return read_file(work() / name); }
  // The names of the work directory that hold ".TMP.".
  std::vector<std::string> temporary_files() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(work())) {
      std::string name = entry.path().filename().string();
      if (name.find(".TMP.") != std::string::npos) found.push_back(name);
    }
    return found;
  }

  static inline const std::string kOld =
      "<html><head><meta name=\"generator\" content=\"vantelle\">earlier</head></html>";

 private:
  fs::path root_;
};

// `vantelle -i` in a directory, started at once or once released; its
// standard error goes to a file beside the directory.
class IndexRun {
 public:
  IndexRun(const IndexDir& dir, const std::string& name, bool gated) {
    // Closed on exec: a run started later must not hold this one's gate open.
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0) return;
    std::string err = dir.beside(name).string(), work = dir.work().string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(gate[1]);
      // Released when the other end closes.
      char byte;
      if (gated && ::read(gate[0], &byte, 1) < 0) ::_exit(126);
      int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int null = ::open("/dev/null", O_WRONLY);
      if (fd < 0 || null < 0 || ::chdir(work.c_str()) != 0) ::_exit(127);
      ::dup2(fd, STDERR_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::setenv("LC_ALL", "C", 1);
      ::execl(VANTELLE_BIN, "vantelle", "-i", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(gate[0]);
    gate_ = gate[1];
    err_ = err;
  }
  ~IndexRun() {
    if (gate_ >= 0) ::close(gate_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  void release() {
    ::close(gate_);
    gate_ = -1;
  }
  // The exit status, or -1 when the run did not exit by itself.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string errors() const { return read_file(err_); }

 private:
  pid_t pid_ = -1;
  int gate_ = -1;
  bool waited_ = false;
  std::string err_;
};

// The pages a run of `vantelle -i` writes from the listing of `dir`, in a
// copy of it.
FileMap pages_of(const IndexDir& dir) {
  FileMap inputs;
  for (const auto& entry : fs::directory_iterator(dir.work())) {
    inputs[entry.path().filename().string()] = read_file(entry.path());
  }
  RunResult r = run_binary({"-i"}, inputs);
  EXPECT_EQ(r.status, 0);
  return {{"INDEX.HTM", r.files["INDEX.HTM"]}, {"THREAD.HTM", r.files["THREAD.HTM"]}};
}

// Links where the run's temporary files go, one dangling and others to a
// file elsewhere: the run writes through none of them, passes them over,
// and leaves them as they were.
TEST(IndexProcesses, LinksAtTheTemporaryNames) {
  IndexDir dir(50, 3);
  FileMap want = pages_of(dir);
  std::ofstream(dir.beside("outside.txt"), std::ios::binary) << "outside";
  IndexRun run(dir, "stderr", /*gated=*/true);
  ASSERT_GT(run.pid(), 0);
  std::string pid = std::to_string(run.pid());
  const std::pair<std::string, std::string> links[] = {
      {"INDEX.TMP." + pid + ".0", "../nowhere"},
      {"INDEX.TMP." + pid + ".1", "../outside.txt"},
      {"THREAD.TMP." + pid + ".0", "../outside.txt"},
  };
  for (const auto& [name, target] : links) fs::create_symlink(target, dir.work() / name);
  run.release();
  EXPECT_EQ(run.wait(), 0);
  EXPECT_EQ(run.errors(), "");
  EXPECT_EQ(read_file(dir.beside("outside.txt")), "outside");
  EXPECT_FALSE(fs::exists(dir.beside("nowhere")));
  for (const auto& [name, target] : links) {
    EXPECT_TRUE(fs::is_symlink(dir.work() / name)) << name;
    EXPECT_EQ(fs::read_symlink(dir.work() / name), target);
  }
  EXPECT_TRUE(dir.read("INDEX.HTM") == want["INDEX.HTM"]);
  EXPECT_TRUE(dir.read("THREAD.HTM") == want["THREAD.HTM"]);
}

// Two runs at once in one directory, on a listing long enough that they
// overlap: both succeed, and the pages are whole.
TEST(IndexProcesses, TwoRunsAtOnce) {
  IndexDir dir(60000, 1000);
  FileMap want = pages_of(dir);
  IndexRun first(dir, "stderr1", true), second(dir, "stderr2", true);
  ASSERT_GT(first.pid(), 0);
  ASSERT_GT(second.pid(), 0);
  first.release();
  second.release();
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(first.errors(), "");
  EXPECT_EQ(second.errors(), "");
  EXPECT_TRUE(dir.read("INDEX.HTM") == want["INDEX.HTM"]);
  EXPECT_TRUE(dir.read("THREAD.HTM") == want["THREAD.HTM"]);
  EXPECT_EQ(dir.temporary_files(), std::vector<std::string>());
}

// A real SIGINT once the first temporary file is there: it goes, the old
// pages stay, and the run ends with status 130.
TEST(IndexProcesses, InterruptWhileThePagesAreWritten) {
  IndexDir dir(200000, 1000);
  IndexRun run(dir, "stderr", /*gated=*/false);
  ASSERT_GT(run.pid(), 0);
  bool seen = false;
  for (int i = 0; i < 600000 && !seen; ++i) {
    seen = !dir.temporary_files().empty();
    if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_TRUE(seen) << "no temporary file was seen";
  ::kill(run.pid(), SIGINT);
  EXPECT_EQ(run.wait(), 130);
  EXPECT_EQ(run.errors(), "vantelle: interrupted\n");
  EXPECT_EQ(dir.read("INDEX.HTM"), IndexDir::kOld);
  EXPECT_EQ(dir.read("THREAD.HTM"), IndexDir::kOld);
  EXPECT_EQ(dir.temporary_files(), std::vector<std::string>());
}

}  // namespace
}  // namespace vantelle::test

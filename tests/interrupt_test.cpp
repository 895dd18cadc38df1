// An interrupted run stops between lines and ends like a run whose input
// ended there: LST.TXT holds whole lines, every listed file exists and
// holds what was cut for it, and the status is 128 + the signal. In-process
// the interrupt comes after the n-th write of the in-memory host; as the
// built binary it is a real signal, sent once the first post file exists.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "platform/console_buffer.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/sjis.h"

namespace fs = std::filesystem;

namespace vantelle::test {
namespace {

std::string two_digits(size_t n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// A log of `posts` posts, each with a name of its own (C + day, hour and
// minute + 0) and a few body lines.
std::string many_posts(size_t posts) {
  const std::string head = sjis("<hr><b>題</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月");
  const std::string day = sjis("日(木)"), hour = sjis("時"), minute = sjis("分00秒</font><p>\r\n");
  const std::string body = sjis("本文の一行目\r\n二行目\r\n\r\n");
  std::string log = "before\r\n";
  for (size_t i = 0; i < posts; ++i) {
    log += head + two_digits(1 + i / 1440) + day + two_digits(i / 60 % 24) + hour +
           two_digits(i % 60) + minute + body;
  }
  return log;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The file named by a listing line.
std::string listed_path(const std::string& line) {
  size_t start = line.find_first_not_of(' ');
  return line.substr(start, line.find(" : ") - start);
}

// Checks what an interrupted run left against a clean run of the same
// input: LST.TXT is whole lines, a prefix of the clean one's; every listed
// file but the last is as the clean run made it, and the last one is cut
// short at a line end (with the page footer in library mode).
void expect_clean_stop(const FileMap& files, const FileMap& clean, bool library) {
  ASSERT_TRUE(files.count("LST.TXT"));
  const std::string& lst = files.at("LST.TXT");
  ASSERT_FALSE(lst.empty());
  EXPECT_TRUE(lst.ends_with("\r\n"));
  EXPECT_TRUE(clean.at("LST.TXT").starts_with(lst));
  EXPECT_LT(lst.size(), clean.at("LST.TXT").size()) << "the run did not stop";
  std::vector<std::string> listed = lines_of(lst);
  for (size_t i = 0; i < listed.size(); ++i) {
    std::string path = listed_path(listed[i]);
    SCOPED_TRACE(path);
    ASSERT_TRUE(files.count(path));
    const std::string& data = files.at(path);
    if (i + 1 < listed.size()) {
      EXPECT_EQ(data, clean.at(path));
      continue;
    }
    std::string cut = data;
    const std::string footer = "<hr>\r\n</body></html>\r\n\r\n";
    if (library) {
      EXPECT_TRUE(cut.ends_with(footer));
      cut.resize(cut.size() - footer.size());
    }
    EXPECT_TRUE(cut.empty() || cut.ends_with("\r\n") || cut.ends_with("<br>"));
    EXPECT_TRUE(clean.at(path).starts_with(cut));
  }
}

TEST(Interrupt, InProcessRunStopsAtALineEndAndClosesEverything) {
  const std::string log = many_posts(60);
  for (bool library : {false, true}) {
    std::vector<std::string> args = {"vantelle", library ? "-l" : "-l0", "a.log", "b.log"};
    MemoryHost clean;
    clean.files["a.log"] = log;
    clean.files["b.log"] = "other\r\n";
    {
      RunState st(clean);
      ASSERT_EQ(run_vantelle(st, args), 0);
    }
    for (size_t n : {1, 2, 7, 30}) {
      SCOPED_TRACE(std::to_string(n) + (library ? " -l" : ""));
      MemoryHost host;
      host.files["a.log"] = log;
      host.files["b.log"] = "other\r\n";
      host.interrupt_after_writes = n;
      int status;
      {
        RunState st(host);
        status = run_vantelle(st, args);
      }
      EXPECT_EQ(status, 130);
      EXPECT_EQ(host.errors, "vantelle: interrupted\n");
      expect_clean_stop(host.files, clean.files, library);
      // b.log is never begun, and no usage text follows.
      EXPECT_EQ(host.console.find(file_header("b.log")), std::string::npos);
      EXPECT_FALSE(host.console.ends_with(usage()));
    }
  }
}

// The in-memory host raises the process's one note of an interrupt, as the
// handler does: the host code that a real signal stops (here the console
// buffer, which then keeps its text for the end) sees it too, and the next
// host starts without it.
TEST(Interrupt, InMemoryInterruptIsTheNoteASignalSets) {
  {
    MemoryHost host;
    host.interrupt_after_writes = 1;
    ASSERT_TRUE(host.open_write("a.txt", OpenMode::kTruncate)->write("x", 1));
    EXPECT_EQ(host.interrupt_signal(), SIGINT);
    EXPECT_EQ(interrupt_signal(), SIGINT);
    std::string handed_on;
    ConsoleBuffer console([&](const std::string& text, bool) { handed_on += text; });
    console.append(std::string(256 * 1024, 'x'));
    EXPECT_EQ(handed_on, "");
  }
  MemoryHost next;
  EXPECT_EQ(next.interrupt_signal(), 0);
}

// A run of the binary in a fresh directory, its standard output a pipe that
// the test reads only when told to: a console that is not read blocks the
// run, so it cannot end before the signal comes.
class BinaryRun {
 public:
  struct Options {
    bool errors_to_console = false;  // standard error into the console pipe too
    int ignored = 0;                 // a signal ignored when the binary starts
  };
  explicit BinaryRun(const std::string& log) : BinaryRun(log, Options{}) {}
  BinaryRun(const std::string& log, Options options) {
    dir_ = fs::temp_directory_path() /
           ("vantelle-interrupt-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "a.log", std::ios::binary) << log;
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      int err =
          options.errors_to_console ? out[1] : ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      ::close(out[0]);
      // As nohup does: the program inherits the signal ignored.
      if (options.ignored != 0) ::signal(options.ignored, SIG_IGN);
      ::setenv("LC_ALL", "C", 1);
      ::execl(VANTELLE_BIN, "vantelle", "a.log", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
  }
  ~BinaryRun() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const fs::path& dir() const { return dir_; }

  // Waits until `ready` holds; false after a minute (the run then failed
  // in some other way).
  template <class F>
  bool wait_for(F ready) {
    for (int i = 0; i < 60000; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // True while the console pipe is full, so that the run is blocked on it.
  bool console_full() {
    int queued = 0;
    return ::ioctl(stdout_, FIONREAD, &queued) == 0 && queued >= 65536;
  }

  // Waits for the exit without reading the console; false when the run
  // did not end within a minute.
  bool ended(int* status) {
    bool done = wait_for([&] { return ::waitpid(pid_, status, WNOHANG) == pid_; });
    waited_ = done;
    return done;
  }

  // Reads the console to its end, then waits for the exit.
  int finish() {
    char buf[65536];
    for (ssize_t n; (n = ::read(stdout_, buf, sizeof buf)) > 0;) console.append(buf, n);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

  std::string console;

  FileMap files() const {
    FileMap found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      found[entry.path().filename().string()] = read_file(entry.path());
    }
    return found;
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int stdout_ = -1;
  bool waited_ = false;
};

const std::string& big_log() {
  // Far more console text than a pipe holds.
  static const std::string log = many_posts(10000);
  return log;
}

TEST(Interrupt, RealSignalStopsTheBinaryCleanly) {
  RunResult clean = run_binary({"a.log"}, {{"a.log", big_log()}});
  ASSERT_EQ(clean.status, 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    BinaryRun run(big_log());
    ASSERT_TRUE(run.started());
    // Sent once the first post file exists and the unread console holds up
    // the run in a write.
    ASSERT_TRUE(run.wait_for([&] { return fs::exists(run.dir() / "C0100000.TXT"); }));
    ASSERT_TRUE(run.wait_for([&] { return run.console_full(); }));
    ::kill(run.pid(), sig);
    // The files are closed while the console is still blocked: a blocked
    // write gives up once the run is interrupted.
    EXPECT_TRUE(run.wait_for([&] { return fs::file_size(run.dir() / "LST.TXT") > 0; }));
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    FileMap files = run.files();
    EXPECT_EQ(files["stderr"], "vantelle: interrupted\n");
    files.erase("stderr");
    expect_clean_stop(files, clean.files, false);
    // The console that nobody read when the run ended lost the text it did
    // not take at once, but shows nothing that LST.TXT does not list.
    size_t listed = lines_of(files["LST.TXT"]).size();
    EXPECT_TRUE(clean.console.starts_with(run.console));
    EXPECT_LE(std::count(run.console.begin(), run.console.end(), '\n'), listed + 4);
  }
}

// Nobody reads the console, nor standard error (the same pipe), when the
// signal comes: the run still ends, giving up the text they do not take.
TEST(Interrupt, UnreadConsoleDoesNotHoldUpTheEnd) {
  RunResult clean = run_binary({"a.log"}, {{"a.log", big_log()}});
  BinaryRun run(big_log(), {.errors_to_console = true});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for([&] { return run.console_full(); }));
  ::kill(run.pid(), SIGINT);
  int status = 0;
  ASSERT_TRUE(run.ended(&status)) << "the run waits for a console that nobody reads";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  expect_clean_stop(run.files(), clean.files, false);
}

// A signal that was ignored when the run started (nohup) stays ignored:
// the run goes on to its end as if it had not come.
TEST(Interrupt, SignalIgnoredAtStartStaysIgnored) {
  RunResult clean = run_binary({"a.log"}, {{"a.log", big_log()}});
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    BinaryRun run(big_log(), {.ignored = sig});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for([&] { return run.console_full(); }));
    ::kill(run.pid(), sig);
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(run.console, clean.console);
    FileMap files = run.files();
    EXPECT_EQ(files["stderr"], "");
    files.erase("stderr");
    EXPECT_EQ(files, clean.files);
  }
}

// Two signals come at once (while the run is stopped): the first asks the
// run to end, the second ends the program at once, by its signal.
TEST(Interrupt, SecondSignalEndsTheBinaryAtOnce) {
  BinaryRun run(big_log());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for([&] { return run.console_full(); }));
  ::kill(run.pid(), SIGSTOP);
  ::kill(run.pid(), SIGINT);
  ::kill(run.pid(), SIGTERM);
  ::kill(run.pid(), SIGCONT);
  int status = run.finish();
  EXPECT_TRUE(WIFSIGNALED(status));
}

}  // namespace
}  // namespace vantelle::test

// Real failures of the file system, run with the built binary in a fresh
// directory: files that are links to /dev/full, names taken by directories,
// a directory or an input that an unprivileged user may not use. Read
// errors in the middle of a file are made through the in-memory host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/sjis.h"
#include "support/two_posts.h"

namespace fs = std::filesystem;

namespace vantelle::test {
namespace {

// A fresh directory `work/` to run the binary in, with a copy of the binary
// beside it that any user may run. Removed at the end of the test.
class Sandbox {
 public:
  Sandbox() {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("vantelle-fault-" + std::to_string(rd()));
    fs::create_directories(work());
    fs::copy_file(VANTELLE_BIN, root_ / "vantelle");
    fs::permissions(root_, fs::perms(0755));
    fs::permissions(work(), fs::perms(0755));
  }
  ~Sandbox() {
    std::error_code ec;
    fs::permissions(work(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  fs::path work() const { return root_ / "work"; }
  fs::path binary() const { return root_ / "vantelle"; }

  void write(const std::string& path, const std::string& data, fs::perms mode = fs::perms(0644)) {
    std::ofstream(work() / path, std::ios::binary) << data;
    fs::permissions(work() / path, mode);
  }

  // Runs the binary in work/ with LC_ALL=C, behind `prefix` (another user,
  // a time limit). Returns the console text; standard error goes to
  // `errors`, the exit status to `status`. With `stdout_to` standard output
  // goes there instead.
  std::string run(const std::vector<std::string>& args, const std::string& prefix = "",
                  const std::string& stdout_to = "") {
    std::string command = "cd " + shell_quote(work().string()) + " && LC_ALL=C " + prefix + " " +
                          shell_quote((root_ / "vantelle").string());
    for (const std::string& arg : args) command += " " + shell_quote(arg);
    command += " >" + shell_quote(stdout_to.empty() ? (root_ / "stdout").string() : stdout_to) +
               " 2>" + shell_quote((root_ / "stderr").string());
    int rc = std::system(command.c_str());
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    errors = read_file(root_ / "stderr");
    return read_file(root_ / "stdout");
  }

  // The regular files under work/ (links are left out), by relative path.
  FileMap files() const {
    FileMap found;
    for (const auto& entry : fs::recursive_directory_iterator(work())) {
      if (entry.is_regular_file() && !entry.is_symlink()) {
        found[fs::relative(entry.path(), work()).generic_string()] = read_file(entry.path());
      }
    }
    return found;
  }

  int status = -1;
  std::string errors;

 private:
  fs::path root_;
};

// `files` without `path`.
FileMap without(FileMap files, const std::string& path) {
  files.erase(path);
  return files;
}

// A full file system stops the run: a post file that fails so ends it,
// and the next post is not cut. LST.TXT and JUNK.TXT fail at their close,
// at the end of the file, and it is cut whole.
TEST(DevFull, EachStreamReportsItsWriteErrorOnceAndTheOtherFilesAreComplete) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The first post is larger than one output buffer, so its stream fails in
  // the middle and again at its close: still one message.
  const std::string big_post = kPost1 + std::string(200000, 'x') + "\r\n";
  const std::string log = std::string(100000, 'j') + "\r\n" + big_post + kPost2;
  struct Row {
    const char* link;
    std::string message;
    std::string before, after;  // the listing lines around the message
  };
  // Under -u the files are written through the UTF-8 conversion, which
  // passes the reason on.
  for (const Row& row : {Row{"C2415304.TXT", "out_file", listing1(), ""},
                         Row{"JUNK.TXT", "junk_file", listing1() + listing2(), ""},
                         Row{"LST.TXT", "lst_file", listing1() + listing2(), ""}}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a.log"}, std::vector<std::string>{"-u", "a.log"}}) {
      SCOPED_TRACE(std::string(row.link) + " " + args[0]);
      RunResult clean = run_in_memory(args, {{"a.log", log}});
      FileMap expected = without(clean.files, row.link);
      if (row.message == "out_file") {
        // The run stopped after the first post.
        expected.erase("C2508000.TXT");
        std::string& lst = expected["LST.TXT"];
        lst.resize(lst.find("\r\n") + 2);
      }
      Sandbox box;
      box.write("a.log", log);
      fs::create_symlink("/dev/full", box.work() / row.link);
      std::string console = box.run(args);
      EXPECT_EQ(console, banner() + file_header("a.log") + row.before + row.message +
                             " write error !!\n" + row.after + usage());
      // The link to /dev/full that a post file replaces counts as a file of an
      // earlier run.
      EXPECT_EQ(box.errors, "vantelle: " + std::string(row.link) + ": No space left on device\n" +
                                (row.message == "out_file"
                                     ? "vantelle: 1 post file of an earlier run was replaced\n"
                                     : ""));
      EXPECT_EQ(box.status, 1);
      EXPECT_EQ(box.files(), expected);
      EXPECT_TRUE(fs::is_symlink(box.work() / row.link));
    }
  }
}

std::string two_digits(size_t n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// A log of `posts` posts of about 150 bytes, each with a file name of its
// own (C + day, hour and minute + 0).
// `title` tells the posts of two such logs apart: posts seen twice are
// passed over.
std::string many_posts(size_t posts, const std::string& title = "題") {
  const std::string head =
      sjis("<hr><b>" + title + "</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月");
  const std::string day = sjis("日(木)"), hour = sjis("時"), minute = sjis("分00秒</font><p>\r\n");
  std::string log = "before\r\n";
  for (size_t i = 0; i < posts; ++i) {
    log += head + two_digits(1 + i / 1440) + day + two_digits(i / 60 % 24) + hour +
           two_digits(i % 60) + minute + sjis("本文の一行目\r\n二行目\r\n");
  }
  return log;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The lines of the console that list a post file.
size_t listing_lines(const std::string& console) {
  return count_of(console, sjis("  森野  題\n"));
}

// A full disk in memory, with many posts: the post file that does not fit
// stops the run. It is told of once, the files cut before it stay as a
// clean run made them, the next file is not begun and no index is written.
TEST(FullDisk, InMemoryRunStopsAtTheFirstFailureAndTellsOfItOnce) {
  const std::string log = many_posts(300);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.log", "b.log"},
        std::vector<std::string>{"-l", "-i", "a.log", "b.log"},
        std::vector<std::string>{"-u", "a.log", "b.log"}}) {
    SCOPED_TRACE(args[0]);
    // What a.log alone gives: b.log is never begun.
    RunResult clean =
        run_in_memory(std::vector<std::string>(args.begin(), args.end() - 1), {{"a.log", log}});
    MemoryHost host;
    host.files = {{"a.log", log}, {"b.log", log}};
    host.disk_room = 20000;
    std::vector<std::string> argv = {"vantelle"};
    argv.insert(argv.end(), args.begin(), args.end());
    int status;
    {
      RunState st(host);
      status = run_vantelle(st, argv);
    }
    EXPECT_EQ(status, 1);
    size_t listed = listing_lines(host.console);
    EXPECT_GT(listed, 1u);
    EXPECT_LT(listed, 300u);
    EXPECT_EQ(count_of(host.console, " error !!\n"), 1u);
    EXPECT_EQ(count_of(host.console, "out_file write error !!\n"), 1u);
    EXPECT_EQ(count_of(host.errors, "\n"), 1u) << host.errors;
    EXPECT_TRUE(host.errors.ends_with(": No space left on device\n"));
    EXPECT_EQ(host.console.find(file_header("b.log")), std::string::npos);
    EXPECT_EQ(host.files.count("INDEX.HTM"), 0u);
    // The post files: all made before the one that failed are whole.
    size_t post_files = 0, short_files = 0;
    for (const auto& [path, data] : host.files) {
      if (!path.ends_with(".TXT") && !path.ends_with(".HTM")) continue;
      if (path == "LST.TXT" || path == "JUNK.TXT") continue;
      ++post_files;
      if (data != clean.files.at(path)) {
        ++short_files;
        EXPECT_TRUE(clean.files.at(path).starts_with(data));
        EXPECT_NE(host.errors.find(path), std::string::npos) << host.errors;
      }
    }
    EXPECT_EQ(post_files, listed);
    EXPECT_EQ(short_files, 1u);
  }
}

// Opens that fail because the file system takes no more stop the run too:
// a read-only one (LST.TXT cannot be made), and a full one that makes no
// writer directory (the post file in it cannot be made).
TEST(FullDisk, FailedCreationStopsTheRun) {
  const std::string writers = sjis("mori:森野\r\n");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool read_only;
    std::string console;
    std::string errors;
  };
  const Row rows[] = {
      {"ReadOnly",
       {"a.log", "b.log"},
       true,
       "lst_file open error !!\n",
       "vantelle: LST.TXT: Read-only file system\n"},
      {"NoRoomForADirectory",
       {"-d", "a.log", "b.log"},
       false,
       "out_file open error !!\n",
       "vantelle: mori/C2415304.TXT: No space left on device\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryHost host;
    host.files = {{"a.log", kLog}, {"b.log", kPost2}, {"WRITER.LST", writers}};
    host.read_only = row.read_only;
    if (!row.read_only) host.disk_room = 0;
    std::vector<std::string> argv = {"vantelle"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    int status;
    {
      RunState st(host);
      status = run_vantelle(st, argv);
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(host.console, banner() + file_header("a.log") + row.console + usage());
    EXPECT_EQ(host.errors, row.errors);
    EXPECT_EQ(host.files.count("C2508000.TXT"), 0u);
    EXPECT_EQ(host.dirs.count("mori"), 0u);
  }
}

// Failures that do not stop the run, of many post files of one input file:
// the console tells of each, standard error names five for each reason and
// sums up the rest, for each input file.
TEST(RepeatedFailures, FivePerReasonAreNamedThenSummedUpForEachInputFile) {
  struct Row {
    const char* name;
    size_t open_failures;   // the first posts, whose opens fail
    size_t write_failures;  // the posts after them, whose writes fail
    std::string summary;    // for each input file
  };
  const Row rows[] = {
      {"Five", 5, 0, ""},
      {"Six", 6, 0, ": 1 more post file failed: Permission denied\n"},
      {"Nine", 9, 0, ": 4 more post files failed: Permission denied\n"},
      {"TwoReasons", 7, 7,
       ": 2 more post files failed: Permission denied\n"
       "vantelle: @: 2 more post files failed: No space left on device\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryHost host;
    host.files = {{"a.log", many_posts(20)}, {"b.log", many_posts(20, "別題")}};
    host.full_kind = FailureKind::kOther;
    std::vector<std::string> failing;
    for (size_t i = 0; i < row.open_failures + row.write_failures; ++i) {
      std::string path = "C01" + two_digits(i / 60) + two_digits(i % 60) + "0.TXT";
      failing.push_back(path);
      if (i < row.open_failures) {
        host.fail_open.insert(path);
      } else {
        host.write_capacity[path] = 0;
      }
    }
    int status;
    {
      RunState st(host);
      status = run_vantelle(st, {"vantelle", "a.log", "b.log"});
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(count_of(host.console, "out_file open error !!\n"), 2 * row.open_failures);
    EXPECT_EQ(count_of(host.console, "out_file write error !!\n"), 2 * row.write_failures);
    std::string expected;
    for (const char* in : {"a.log", "b.log"}) {
      for (size_t i = 0; i < failing.size(); ++i) {
        bool named = i < row.open_failures ? i < 5 : i - row.open_failures < 5;
        if (!named) continue;
        expected +=
            "vantelle: " + failing[i] +
            (i < row.open_failures ? ": Permission denied\n" : ": No space left on device\n");
      }
      std::string summary = row.summary;
      for (size_t at = summary.find('@'); at != std::string::npos; at = summary.find('@'))
        summary.replace(at, 1, in);
      if (!summary.empty()) expected += "vantelle: " + std::string(in) + summary;
    }
    EXPECT_EQ(host.errors, expected);
  }
}

// A real file system that fills up: a small tmpfs, which holds the logs
// too. The run stops at the first failure and tells of it once, however
// many posts are left.
TEST(FullDisk, SmallTmpfsStopsTheBinaryAtTheFirstFailure) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
  Sandbox box;
  std::string work = shell_quote(box.work().string());
  if (std::system(("mount -t tmpfs -o size=1m tmpfs " + work + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "a tmpfs cannot be mounted here";
  }
  struct Unmount {
    std::string dir;
    ~Unmount() { (void)std::system(("umount " + dir).c_str()); }
  } unmount{work};
  box.write("a.log", many_posts(1000));
  box.write("b.log", kPost2);
  std::string console = box.run({"-i", "a.log", "b.log"});
  EXPECT_EQ(box.status, 1);
  EXPECT_EQ(count_of(box.errors, "\n"), 1u) << box.errors;
  EXPECT_TRUE(box.errors.ends_with(": No space left on device\n")) << box.errors;
  EXPECT_EQ(count_of(console, " error !!\n"), 1u);
  EXPECT_GT(listing_lines(console), 0u);
  EXPECT_LT(listing_lines(console), 1000u);
  EXPECT_EQ(console.find(file_header("b.log")), std::string::npos);
  EXPECT_FALSE(fs::exists(box.work() / "INDEX.HTM"));
}

// A post file that reaches the file size limit (ulimit -f) is a write
// error, not the end of the program: the files cut before it are flushed
// and whole, and the run stops.
TEST(FileSizeLimit, PostFileAtTheLimitStopsTheRunWithTheOtherFilesWhole) {
  const std::string big_post = kPost1 + std::string(200000, 'x') + "\r\n";
  Sandbox box;
  box.write("a.log", "before\r\n" + big_post + kPost2);
  box.write("b.log", kPost2);
  std::string console = box.run({"a.log", "b.log"}, "sh -c 'ulimit -f 64 && exec \"$0\" \"$@\"'");
  EXPECT_EQ(box.status, 1);
  EXPECT_EQ(box.errors, "vantelle: C2415304.TXT: File too large\n");
  EXPECT_EQ(console,
            banner() + file_header("a.log") + listing1() + "out_file write error !!\n" + usage());
  FileMap files = box.files();
  EXPECT_EQ(files["LST.TXT"], lst_line("C2415304.TXT", sjis("森野"), sjis("一")));
  EXPECT_EQ(files["JUNK.TXT"], "before\r\n");
  EXPECT_GT(files["C2415304.TXT"].size(), 0u);
  EXPECT_TRUE(big_post.starts_with(files["C2415304.TXT"]));
  EXPECT_EQ(files.count("C2508000.TXT"), 0u);
}

// Closed standard streams get the null device: no file of the run takes
// their numbers, so a diagnostic never lands in LST.TXT or JUNK.TXT.
TEST(ClosedStandardStreams, NoFileOfTheRunTakesTheirNumbers) {
  const FileMap inputs = {{"a.log", kLog}, {"b.log", "no post here\r\n"}};
  RunResult clean = run_in_memory({"b.log", "a.log"}, inputs);
  for (const char* streams : {"<&- >&- 2>&-", ">&- 2>&-", ">/dev/null 2>&-", ">&- 2>/dev/null",
                              "<&- >/dev/null 2>/dev/null"}) {
    SCOPED_TRACE(streams);
    Sandbox box;
    for (const auto& [path, data] : inputs) box.write(path, data);
    std::string command = "cd " + shell_quote(box.work().string()) + " && LC_ALL=C " +
                          shell_quote(box.binary().string()) + " b.log a.log " + streams;
    int rc = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), clean.status);
    EXPECT_EQ(box.files(), clean.files);
  }
}

TEST(TakenName, PostFileNamedLikeADirectoryGoesToJunk) {
  Sandbox box;
  box.write("a.log", kLog);
  fs::create_directory(box.work() / "C2415304.TXT");
  std::string console = box.run({"a.log"});
  EXPECT_EQ(console,
            banner() + file_header("a.log") + "out_file open error !!\n" + listing2() + usage());
  EXPECT_EQ(box.errors, "vantelle: C2415304.TXT: Is a directory\n");
  EXPECT_EQ(box.status, 1);
  EXPECT_EQ(box.files(),
            (FileMap{{"a.log", kLog},
                     {"C2508000.TXT", kPost2 + "\r\n"},
                     {"JUNK.TXT", "before\r\n" + kPost1},
                     {"LST.TXT", lst_line("C2508000.TXT", sjis("川端"), sjis("二"))}}));
}

// A FIFO that nobody reads or writes, in place of a file the tool opens:
// the open must fail (or, for WRITER.LST, count as no list), not wait for a
// partner that never comes.
TEST(Fifo, FifoInPlaceOfAFileGivesItsOpenErrorInsteadOfWaiting) {
  struct Row {
    const char* fifo;
    std::string console;
    int status;
    std::string errors;
  };
  // Opening a FIFO without a reader for writing fails with ENXIO.
  const std::string no_reader = ": No such device or address\n";
  const Row rows[] = {
      {"WRITER.LST", listing1() + listing2(), 0, ""},
      {"LST.TXT", "lst_file open error !!\n" + usage(), 1, "vantelle: LST.TXT" + no_reader},
      {"JUNK.TXT", "junk_file open error !!\n" + usage(), 1, "vantelle: JUNK.TXT" + no_reader},
      {"C2415304.TXT", "out_file open error !!\n" + listing2() + usage(), 1,
       "vantelle: C2415304.TXT" + no_reader},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fifo);
    Sandbox box;
    box.write("a.log", kLog);
    ASSERT_EQ(::mkfifo((box.work() / row.fifo).c_str(), 0666), 0);
    std::string console = box.run({"a.log"}, "timeout 10");
    EXPECT_EQ(console, banner() + file_header("a.log") + row.console);
    EXPECT_EQ(box.errors, row.errors);
    EXPECT_EQ(box.status, row.status);
  }
}

// Runs a command as the user nobody, or names why it cannot.
std::string as_nobody(std::string* why) {
  if (::geteuid() != 0) {
    *why = "needs root to switch to an unprivileged user";
    return "";
  }
  if (std::system("command -v setpriv >/dev/null 2>&1") == 0 &&
      std::system("setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null") == 0) {
    return "setpriv --reuid=nobody --regid=nogroup --clear-groups";
  }
  if (std::system("command -v runuser >/dev/null 2>&1") == 0 &&
      std::system("runuser -u nobody -- true 2>/dev/null") == 0) {
    return "runuser -u nobody --";
  }
  *why = "neither setpriv nor runuser can switch to nobody";
  return "";
}

// The output directory belongs to root and nobody may not write in it; the
// files already there are writable by all.
TEST(Unprivileged, UnwritableDirectoryGivesTheOpenErrors) {
  std::string why;
  std::string nobody = as_nobody(&why);
  if (nobody.empty()) GTEST_SKIP() << why;
  const std::string writers = sjis("mori:森野\r\n");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    FileMap present;  // files there before, writable by all
    std::string console;
    std::string errors;
    FileMap after;  // the files that change
  };
  const std::string denied = ": Permission denied\n";
  const Row rows[] = {
      {"NothingThere", {"a.log"}, {}, "lst_file open error !!\n", "vantelle: LST.TXT" + denied, {}},
      {"OnlyListing",
       {"a.log"},
       {{"LST.TXT", ""}},
       "junk_file open error !!\n",
       "vantelle: JUNK.TXT" + denied,
       {}},
      {"NoPostFile",
       {"a.log"},
       {{"LST.TXT", ""}, {"JUNK.TXT", ""}},
       "out_file open error !!\nout_file open error !!\n",
       "vantelle: C2415304.TXT" + denied + "vantelle: C2508000.TXT" + denied,
       {{"JUNK.TXT", kLog + "\r\n"}}},
      // The directory cannot be made, so the file in it cannot be created.
      {"NoWriterDirectory",
       {"-d", "a.log"},
       {{"LST.TXT", ""}, {"JUNK.TXT", ""}, {"WRITER.LST", writers}},
       "out_file open error !!\nout_file open error !!\n",
       "vantelle: mori/C2415304.TXT: No such file or directory\nvantelle: C2508000.TXT" + denied,
       {{"JUNK.TXT", kLog + "\r\n"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sandbox box;
    box.write("a.log", kLog);
    FileMap expected = {{"a.log", kLog}};
    for (const auto& [path, data] : row.present) {
      box.write(path, data,
                fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                    ~fs::perms::others_exec);
      expected[path] = data;
    }
    for (const auto& [path, data] : row.after) expected[path] = data;
    std::string console = box.run(row.args, nobody);
    EXPECT_EQ(console, banner() + file_header("a.log") + row.console + usage());
    EXPECT_EQ(box.errors, row.errors);
    EXPECT_EQ(box.status, 1);
    EXPECT_EQ(box.files(), expected);
    EXPECT_FALSE(fs::exists(box.work() / "mori"));
  }
}

TEST(Unprivileged, UnreadableInputGivesItsOpenErrorAndTheNextFileIsCut) {
  std::string why;
  std::string nobody = as_nobody(&why);
  if (nobody.empty()) GTEST_SKIP() << why;
  Sandbox box;
  fs::permissions(box.work(), fs::perms::all);
  box.write("a.log", kLog, fs::perms::none);
  box.write("b.log", kPost2);
  std::string console = box.run({"a.log", "b.log"}, nobody);
  EXPECT_EQ(console, banner() + file_header("a.log") + "in_file open error !!\n" +
                         file_header("b.log") + listing2());
  EXPECT_EQ(box.errors, "vantelle: a.log: Permission denied\n");
  EXPECT_EQ(box.status, 1);
  EXPECT_EQ(box.files().at("C2508000.TXT"), kPost2 + "\r\n");
  EXPECT_EQ(box.files().at("JUNK.TXT"), "");
}

// A read error in the middle of the file, made by the in-memory host: what
// was read is cut exactly as a file that ends there, plus one message.
TEST(ReadError, WhatWasReadIsCutAsIfTheFileEndedThere) {
  const std::string log = kLog + std::string(300000, 'z') + "\r\n" + kPost1;
  for (size_t cut_at : {size_t{0}, size_t{3}, kLog.find(sjis("二")), kLog.size() - 1, kLog.size(),
                        log.size() - 5, log.size()}) {
    SCOPED_TRACE(cut_at);
    RunResult clean = run_in_memory({"-l", "a.log"}, {{"a.log", log.substr(0, cut_at)}});
    MemoryHost host;
    host.files["a.log"] = log;
    host.fail_read_after["a.log"] = cut_at;
    int status;
    {
      RunState st(host);
      status = run_vantelle(st, {"vantelle", "-l", "a.log"});
    }
    host.files["a.log"] = log.substr(0, cut_at);
    EXPECT_EQ(host.files, clean.files);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(clean.status, 0);
    size_t message = host.console.find("in_file read error !!\n");
    ASSERT_NE(message, std::string::npos);
    EXPECT_EQ(host.console.substr(0, message) + host.console.substr(message + 22),
              clean.console + usage());
  }
}

// The console itself cannot be written: the files are cut all the same,
// and the failure is named and makes the status 1.
TEST(FailingConsole, DevFullAsStandardOutputIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RunResult clean = run_in_memory({"a.log"}, {{"a.log", kLog}});
  Sandbox box;
  box.write("a.log", kLog);
  box.run({"a.log"}, "", "/dev/full");
  EXPECT_EQ(box.errors, "vantelle: standard output: No space left on device\n");
  EXPECT_EQ(box.status, 1);
  EXPECT_EQ(box.files(), clean.files);
}

// Runs the binary in `box` on `args` with its standard output a pipe whose
// reader has gone; returns the exit status, standard error in *errors.
int run_into_closed_pipe(const Sandbox& box, const std::vector<std::string>& args,
                         std::string* errors) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  ::close(fds[0]);
  fs::path err_path = box.work().parent_path() / "stderr";
  std::string bin = box.binary().string();
  std::vector<char*> argv = {bin.data()};
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || ::chdir(box.work().c_str()) != 0) ::_exit(126);
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::setenv("LC_ALL", "C", 1);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  int rc = 0;
  ::waitpid(pid, &rc, 0);
  *errors = read_file(err_path);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A reader that went away (`| head`) only stops the console: no note, the
// status of the cut itself.
TEST(FailingConsole, ClosedPipeStopsTheConsoleSilently) {
  RunResult clean = run_in_memory({"a.log"}, {{"a.log", kLog}});
  Sandbox box;
  box.write("a.log", kLog);
  std::string errors;
  EXPECT_EQ(run_into_closed_pipe(box, {"a.log"}, &errors), 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(box.files(), clean.files);
}

// On a terminal (made by script(1)) a log's control bytes show as ^X.
TEST(Terminal, LogTextShowsItsControlBytesAsCaretLetters) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const std::string log = sjis(
      "<hr><b>\x1b]2;PWNED\x07\x1b[2J</b>　投稿者：<b>森野</b>\r\n"
      "<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n本文\r\n");
  Sandbox box;
  box.write("a.log", log);
  fs::path out = box.work().parent_path() / "typescript";
  std::string command = "cd " + shell_quote(box.work().string()) + " && LC_ALL=C script -qec " +
                        shell_quote(shell_quote(box.binary().string()) + " a.log") +
                        " /dev/null >" + shell_quote(out.string()) + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string shown = read_file(out);
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_NE(shown.find("    C2415304.TXT  " + sjis("森野") + "  ^[]2;PWNED^G^[[2J\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  EXPECT_EQ(box.files().at("C2415304.TXT"), log + "\r\n");
}

}  // namespace
}  // namespace vantelle::test

// The Windows host on a real file system: the directory search with its
// attribute mask and the prefix of the argument, the directory test with
// bare drives and trailing separators, file streams, and the conversion of
// console text for a real console, and a pipe that an interrupted run gives up.
#include "platform/win32_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "platform/interrupts.h"
#include "platform/win32_api.h"
#include "support/cut_case.h"
#include "support/sjis.h"
#include "writers/writer_list.h"

namespace fs = std::filesystem;

namespace vantelle {
namespace {

using test::sjis;

constexpr fs::perms kAllWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

class Win32HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("vantelle-host-" + std::to_string(rd()));
    fs::create_directories(dir_);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    fs::remove_all(dir_);
  }

  static void put(const std::string& name, const std::string& data) {
    std::ofstream(name, std::ios::binary) << data;
  }
  static std::string get(const std::string& name) { return test::read_file(name); }
  static std::string read_all(ReadFile& file) {
    std::string text;
    char buf[4];
    size_t got;
    while (file.read(buf, sizeof(buf), &got) == ReadStatus::kData) text.append(buf, got);
    return text;
  }
  // The run directory with a backslash at its end.
  std::string dir_name() const { return dir_.string() + "\\"; }

  Win32Host host_;
  fs::path dir_;
  fs::path old_cwd_;
};

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Win32HostTest, SearchMatchesFilesOfEveryAttributeButNoDirectories) {
  for (const char* name : {"b.log", "a.log", ".dot.log", "ro.log", "c.txt"}) put(name, "x");
  fs::permissions("ro.log", kAllWrite, fs::perm_options::remove);
  fs::create_directory("sub.log");

  EXPECT_EQ(sorted(host_.find_files("*.log")),
            (std::vector<std::string>{".dot.log", "a.log", "b.log", "ro.log"}));
  EXPECT_TRUE(host_.find_files("sub.log").empty());
  EXPECT_TRUE(host_.find_files("*.none").empty());
  EXPECT_TRUE(host_.find_files("missing\\*.log").empty());
}

TEST_F(Win32HostTest, SearchPathIsTheArgumentsDirectoryAndTheFoundName) {
  fs::create_directories("logs/old");
  put("logs/old/Board.log", "x");
  std::string drive = dir_.string().substr(0, 2);
  const std::pair<std::string, std::string> cases[] = {
      {"logs\\old\\*.log", "logs\\old\\Board.log"},
      {"logs/old/b*.LOG", "logs/old/Board.log"},
      // The name as the directory holds it, not as the argument spells it.
      {"logs\\old\\BOARD.LOG", "logs\\old\\Board.log"},
      {dir_name() + "logs\\old\\?oard.log", dir_name() + "logs\\old\\Board.log"},
      // A drive without a directory: that drive's current directory.
      {drive + "logs\\old\\*", drive + "logs\\old\\Board.log"},
  };
  for (const auto& [pattern, path] : cases) {
    EXPECT_EQ(host_.find_files(pattern), std::vector<std::string>{path}) << pattern;
  }
  fs::current_path("logs/old");
  EXPECT_EQ(host_.find_files(drive + "*.log"), std::vector<std::string>{drive + "Board.log"});
}

TEST_F(Win32HostTest, NameTheCodePageCannotSpellIsFoundByItsShortName) {
  std::ofstream(dir_ / fs::path(L"a\U0001F600.log"), std::ios::binary) << "x";
  std::vector<std::string> found = host_.find_files("a*.log");
  ASSERT_EQ(found.size(), 1u);
  if (found[0].find('?') != std::string::npos) GTEST_SKIP() << "the volume keeps no short names";
  EXPECT_TRUE(host_.open_read(found[0]));
}

// What the system says when nothing is found: a reason for a plain name or
// a directory, none for a pattern; and the name of a file as it is stored.
TEST_F(Win32HostTest, FailedCallsGiveTheSystemsReason) {
  fs::create_directory("logs");
  put("Writer.Lst", "x");
  EXPECT_TRUE(host_.find_files("missing.log").empty());
  EXPECT_FALSE(host_.last_error().empty());
  EXPECT_TRUE(host_.find_files("logs").empty());
  EXPECT_FALSE(host_.last_error().empty());
  EXPECT_TRUE(host_.find_files("*.none").empty());
  EXPECT_EQ(host_.last_error(), "");
  EXPECT_FALSE(host_.open_read("missing.log"));
  EXPECT_FALSE(host_.last_error().empty());
  EXPECT_EQ(host_.last_error().back() == '.' || host_.last_error().back() == '\n', false);
  EXPECT_EQ(host_.find_name_any_case("WRITER.LST"), "Writer.Lst");
  EXPECT_EQ(host_.find_name_any_case("none.lst"), "");
}

// Keeps the console text of a run instead of writing it out.
class CapturingHost : public Win32Host {
 public:
  void console_write(std::string_view text) override { console.append(text); }
  void console_flush() override {}
  std::string console;
};

TEST_F(Win32HostTest, DashAndSlashBothStartSwitches) {
  put("a.log", sjis("<hr><b>一</b>　投稿者：<b>森野</b>\r\n"
                    "<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n本文\r\n"));
  put("b.log", sjis("<hr><b>二</b>　投稿者：<b>川端</b>\r\n"
                    "<font>投稿日：12月25日(金)08時00分00秒</font><p>\r\n本文\r\n"));
  CapturingHost host;
  RunState st(host);
  EXPECT_EQ(run_vantelle(st, {"vantelle.exe", "-l", "a.log", "/l", "b.log", "/"}), 0);
  EXPECT_TRUE(fs::exists("C2415304.HTM"));
  EXPECT_TRUE(fs::exists("C2508000.TXT"));
  EXPECT_EQ(host.console.find("warning"), std::string::npos) << host.console;
}

// Windows drops a trailing '.' or blank from a name: "mori." would be the
// directory of "mori", and is refused.
TEST_F(Win32HostTest, WriterCodeEndingInADotIsRefused) {
  put("WRITER.LST", sjis("mori.:森野\r\nmori:川端\r\n"));
  CapturingHost host;
  WriterList list = load_writer_list(host);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.begin()->writer_code, "mori");
}

TEST(DirectoryPrefixTest, EndsAtTheLastSeparatorOutsideDoubleByteCharacters) {
  struct Case {
    std::string pattern;
    unsigned code_page;
    std::string prefix;
  };
  const Case cases[] = {
      {"a.log", 932, ""},
      {"C:*.log", 932, "C:"},
      {"C:\\logs\\*.log", 932, "C:\\logs\\"},
      {"logs/2024\\*.log", 932, "logs/2024\\"},
      // 表 is 0x95 0x5C: its trail byte is no separator in code page 932,
      // but is one where 0x95 is a character of its own.
      {"\x95\x5c*.log", 932, ""},
      {"\x95\x5c*.log", 1252, "\x95\x5c"},
      {"\x95\x5c\\*.log", 932, "\x95\x5c\\"},
      {"a\\\x95", 932, "a\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(directory_prefix(c.pattern, c.code_page), c.prefix)
        << c.pattern << " in " << c.code_page;
  }
}

TEST_F(Win32HostTest, DirectoryTest) {
  fs::create_directories("d/sub");
  put("file", "x");
  const std::pair<std::string, bool> cases[] = {
      {"d", true},        {"d\\", true},      {"d/", true},    {"d\\sub", true},
      {"d/sub\\", true},  {dir_name(), true}, {"file", false}, {"file\\", false},
      {"missing", false}, {"d\\none", false}, {"", false},
  };
  for (const auto& [path, exists] : cases) {
    EXPECT_EQ(host_.directory_exists(path), exists) << path;
  }
}

TEST_F(Win32HostTest, BareDriveIsThatDrivesCurrentDirectory) {
  std::string drive = dir_.string().substr(0, 2);
  ASSERT_EQ(drive[1], ':');
  EXPECT_TRUE(host_.directory_exists(drive));
  EXPECT_TRUE(host_.directory_exists(drive + "\\"));
  // A drive that is not there fails without asking the user, whatever the
  // path says after it.
  int missing = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string bare = std::string(1, letter) + ":";
    bool exists = host_.directory_exists(bare);
    EXPECT_EQ(host_.directory_exists(bare + "\\"), exists) << bare;
    if (!exists) {
      ++missing;
      EXPECT_FALSE(host_.directory_exists(bare + "\\d")) << bare;
    }
  }
  EXPECT_GT(missing, 0);
}

TEST_F(Win32HostTest, MakeDirectory) {
  EXPECT_TRUE(host_.make_directory("new"));
  EXPECT_TRUE(host_.directory_exists("new"));
  EXPECT_FALSE(host_.make_directory("new"));
  EXPECT_FALSE(host_.make_directory("none\\new"));
  put("file", "x");
  EXPECT_FALSE(host_.make_directory("file"));
}

TEST_F(Win32HostTest, ReadsOnlyTheLengthAtOpenWhileTheFileGrows) {
  put("JUNK.TXT", "old\r\n");
  auto in = host_.open_read("JUNK.TXT");
  ASSERT_TRUE(in);
  // The run appends to a file it is reading when a wildcard matched it.
  auto out = host_.open_write("JUNK.TXT", OpenMode::kAppend);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->write("new\r\n", 5));
  EXPECT_TRUE(out->close());
  EXPECT_EQ(read_all(*in), "old\r\n");
  EXPECT_EQ(get("JUNK.TXT"), "old\r\nnew\r\n");
}

TEST_F(Win32HostTest, WriteStreamsAreBinary) {
  auto first = host_.open_write("a.txt", OpenMode::kTruncate);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->write("a\nb\r\n\x1a", 6));
  EXPECT_TRUE(first->close());
  EXPECT_EQ(get("a.txt"), "a\nb\r\n\x1a");

  // Appending goes to the end even through two handles at once.
  auto one = host_.open_write("a.txt", OpenMode::kAppend);
  auto two = host_.open_write("a.txt", OpenMode::kAppend);
  ASSERT_TRUE(one && two);
  EXPECT_TRUE(one->write("1", 1));
  EXPECT_TRUE(two->write("2", 1));
  EXPECT_TRUE(one->write("3", 1));
  EXPECT_TRUE(one->close());
  EXPECT_TRUE(two->close());
  EXPECT_EQ(get("a.txt"),
            "a\nb\r\n\x1a"
            "123");

  auto again = host_.open_write("a.txt", OpenMode::kTruncate);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->close());
  EXPECT_EQ(get("a.txt"), "");
}

TEST_F(Win32HostTest, OpenFailures) {
  fs::create_directory("d");
  EXPECT_FALSE(host_.open_read("missing"));
  EXPECT_FALSE(host_.open_read("d"));
  EXPECT_FALSE(host_.open_write("d", OpenMode::kTruncate));
  EXPECT_FALSE(host_.open_write("d", OpenMode::kAppend));
  EXPECT_FALSE(host_.open_write("none\\a.txt", OpenMode::kTruncate));
}

std::wstring to_console(std::initializer_list<std::string_view> pieces, bool final = true) {
  std::string pending;
  std::wstring out;
  size_t i = 0;
  for (std::string_view piece : pieces) {
    cp932_to_console(piece, final && ++i == pieces.size(), pending, out);
  }
  return out;
}

TEST(ConsoleTextTest, ConvertsWholeCharactersAcrossPieces) {
  // 森野みどり in CP932.
  const std::string text = "\x90\x58\x96\xec\x82\xdd\x82\xc7\x82\xe8";
  for (size_t split = 0; split <= text.size(); ++split) {
    EXPECT_EQ(to_console({text.substr(0, split), text.substr(split)}), L"森野みどり") << split;
  }
  EXPECT_EQ(to_console({"a\x82", "\xa0"}, /*final=*/false), L"aあ");
}

TEST(ConsoleTextTest, ReplacesWhatDoesNotConvertAndEndsLinesWithCrLf) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"ab\x85\x40"
       "cd",
       L"ab\uFFFDcd"},                // an unassigned pair is one character
      {"a\x81\nb", L"a\uFFFD\r\nb"},  // a lead byte before a line end keeps it
      {"a\x80"
       "b\xfd"
       "c\xa0",
       L"a\uFFFDb\uFFFDc\uFFFD"},
      {"end\x81", L"end\uFFFD"},  // a lead byte at the very end
      {std::string("nul\0byte\n", 9), std::wstring(L"nul\0byte\r\n", 10)},
      {"\xb6\xc0\xb6\xc5 \\~", L"ｶﾀｶﾅ \\~"},
      {"\n\n", L"\r\n\r\n"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(to_console({in}), out) << in;
  }
}

// A handle that stands in for standard output or error while it lives.
class StdHandleScope {
 public:
  StdHandleScope(DWORD which, HANDLE handle) : which_(which), old_(::GetStdHandle(which)) {
    ::SetStdHandle(which, handle);
  }
  ~StdHandleScope() { ::SetStdHandle(which_, old_); }

 private:
  DWORD which_;
  HANDLE old_;
};

// Writes `text` to standard output (`which`) or error through a host, after
// an interrupt.
void write_interrupted(DWORD which, const std::string& text) {
  Win32Host host;
  raise_interrupt(SIGINT);
  if (which == STD_OUTPUT_HANDLE) {
    host.console_write(text);
    host.console_flush();
  } else {
    host.error_write({text});
  }
}

// Once the run is interrupted, console and error text that a pipe nobody
// reads has no room for is given up, so the run ends; the pipe keeps what
// it took. Without the interrupt the same writes would wait for a reader.
TEST(Win32Console, InterruptedRunGivesUpAPipeNobodyReads) {
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 4096));
    {
      StdHandleScope scope(which, write_end);
      auto done =
          std::async(std::launch::async, write_interrupted, which, std::string(1 << 20, 'x'));
      // A write that still waits cannot be ended: the test ends instead.
      if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fprintf(stderr, "the writes of an interrupted run still wait for a reader\n");
        std::_Exit(1);
      }
    }
    clear_interrupt();
    DWORD held = 0;
    ASSERT_TRUE(::PeekNamedPipe(read_end, nullptr, 0, nullptr, &held, nullptr));
    EXPECT_GT(held, 0u) << which;
    EXPECT_LT(held, 1u << 20) << which;
    ::CloseHandle(read_end);
    ::CloseHandle(write_end);
  }
}

}  // namespace
}  // namespace vantelle

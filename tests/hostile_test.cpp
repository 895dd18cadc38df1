// Hostile logs in small versions, each with its exact output: long lines
// without a line end, huge headers, many posts of one name, endless tags
// and entities, broken Shift-JIS, and a month code of every byte value.
// tests/hostile/ runs the same shapes at full size.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "support/cut_case.h"
#include "support/memory_host.h"
#include "support/sjis.h"

namespace vantelle::test {
namespace {

std::string repeat(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Compares long texts, naming the first byte where they differ rather than
// printing them whole.
::testing::AssertionResult same(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  auto around = [at](const std::string& s) {
    size_t from = at < 20 ? 0 : at - 20;
    return ::testing::PrintToString(s.substr(from, 60));
  };
  return ::testing::AssertionFailure()
         << "sizes " << got.size() << " and " << want.size() << ", first difference at " << at
         << ": got " << around(got) << ", want " << around(want);
}

// The same for whole sets of files.
::testing::AssertionResult same(const FileMap& got, const FileMap& want) {
  for (const auto& [path, text] : want) {
    auto it = got.find(path);
    if (it == got.end()) return ::testing::AssertionFailure() << "no file " << path;
    auto r = same(it->second, text);
    if (!r) return r << " in " << path;
  }
  for (const auto& [path, text] : got) {
    if (!want.count(path)) return ::testing::AssertionFailure() << "extra file " << path;
  }
  return ::testing::AssertionSuccess();
}

const std::string kHead1 = sjis("<hr><b>題</b>　投稿者：<b>森野</b>");
const std::string kHead2 = sjis("<font>投稿日：12月24日(木)15時30分45秒</font><p>");
const std::string kHeader = kHead1 + "\r\n" + kHead2 + "\r\n";

std::string listing_c() {
  return listing("C2415304.TXT", sjis("森野"), sjis("題"));
}

TEST(Hostile, LongLinesWithoutLineEnd) {
  // Many '>' bytes, none of them ending a "<br>".
  const std::string line = repeat("ab>", 100000);
  struct Row {
    const char* name;
    std::string log;
    FileMap outputs;
    std::string listings;
  };
  const Row rows[] = {
      {"BeforeAnyPost", line, {{"JUNK.TXT", line + "\r\n"}, {"LST.TXT", ""}}, ""},
      {"Body",
       kHeader + line,
       {{"C2415304.TXT", kHeader + line + "\r\n"},
        {"JUNK.TXT", ""},
        {"LST.TXT", lst_line("C2415304.TXT", sjis("森野"), sjis("題"))}},
       listing_c()},
      // A header of nothing but its "<hr>" line is dropped.
      {"HrLine", "<hr>" + line, {{"JUNK.TXT", ""}, {"LST.TXT", ""}}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunResult r = run_in_memory({"a.log"}, {{"a.log", row.log}});
    FileMap want = row.outputs;
    want["a.log"] = row.log;
    EXPECT_TRUE(same(r.files, want));
    EXPECT_EQ(r.console, banner() + file_header("a.log") + row.listings);
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Hostile, ThousandsOfHeaderLines) {
  std::vector<std::string> lines = {kHead1};
  for (int i = 0; i < 5000; ++i) lines.push_back("<i>" + std::to_string(i) + "</i>");
  lines.push_back(kHead2);
  const std::string header = join(lines);
  // Ended by a body line, and by the end of the file.
  for (const std::string& body : {sjis("本文") + "\r\n", std::string()}) {
    SCOPED_TRACE(body.size());
    RunResult r = run_in_memory({"a.log"}, {{"a.log", header + body}});
    EXPECT_TRUE(same(r.files["C2415304.TXT"], header + body + (body.empty() ? "" : "\r\n")));
    EXPECT_EQ(r.files["JUNK.TXT"], "");
    EXPECT_EQ(r.console, banner() + file_header("a.log") + listing_c());
  }
}

TEST(Hostile, ThousandPostsOfOneNameAllKeptInOneFile) {
  std::string log, lst, console;
  for (int i = 0; i < 1000; ++i) {
    log += kHeader + sjis("本文") + std::to_string(i) + "\r\n";
    lst += lst_line("C2415304.TXT", sjis("森野"), sjis("題"));
    console += listing_c();
  }
  RunResult r = run_in_memory({"a.log"}, {{"a.log", log}});
  EXPECT_EQ(
      r.files,
      (FileMap{
          {"a.log", log}, {"C2415304.TXT", log + "\r\n"}, {"JUNK.TXT", ""}, {"LST.TXT", lst}}));
  EXPECT_EQ(r.console, banner() + file_header("a.log") + console);
}

TEST(Hostile, HeaderOfThousandsOfBoldTags) {
  // The name is read after the second "<b>", past one tag: here it is empty.
  const std::string head =
      sjis("<hr><b>題</b>") + repeat("<b>", 5000) + sjis("　投稿者：<b>森野</b>");
  const std::string log = head + "\r\n" + kHead2 + "\r\n" + sjis("本文") + "\r\n";
  RunResult r = run_in_memory({"a.log"}, {{"a.log", log}});
  EXPECT_TRUE(same(r.files["C2415304.TXT"], log + "\r\n"));
  EXPECT_EQ(r.files["LST.TXT"], lst_line("C2415304.TXT", "", sjis("題")));
  EXPECT_EQ(r.console, banner() + file_header("a.log") + listing("C2415304.TXT", "", sjis("題")));
}

TEST(Hostile, HugeEntityNamesAndTagsPassThrough) {
  const std::string name(300000, 'n');
  const std::string tag(300000, 't');
  const std::string body = join({"&" + name + ";x", "&" + name, "<" + tag + ">y", "<" + tag});
  RunResult r = run_in_memory({"a.log"}, {{"a.log", kHeader + body}});
  EXPECT_EQ(r.files["C2415304.TXT"],
            kHeader + join({"&" + name + ";x", "&" + name, "<" + tag + ">y", "<" + tag + ">", ""}));
  EXPECT_EQ(r.status, 0);
}

// A line of megabytes goes out as it is converted, in writes no larger
// than an output buffer, whether it is junk or a post's body, read or
// mapped, in every mode: the run never holds the whole line's output.
TEST(Hostile, LongLineGoesOutAsItIsWritten) {
  const std::string piece = std::string(16000, 'x') + "&amp;<i>";
  const std::string line = repeat(piece, 200);
  const std::string decoded = repeat(std::string(16000, 'x') + "&<i>", 200);
  constexpr size_t kOutputBuffer = 1024 * 1024;
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string log;
    const char* path;
    const std::string& text;
  };
  const Row rows[] = {
      {"Junk", {"a.log"}, line, "JUNK.TXT", decoded},
      {"Body", {"a.log"}, kHeader + line, "C2415304.TXT", decoded},
      {"BodyLibrary", {"-l", "a.log"}, kHeader + line, "C2415304.HTM", line},
      {"BodyCommentCut", {"-c", "a.log"}, kHeader + line, "C2415304.TXT", decoded},
  };
  for (const Row& row : rows) {
    for (size_t in_place_run : {size_t{0}, size_t{1} << 20}) {
      SCOPED_TRACE(std::string(row.name) + (in_place_run ? " mapped" : " read"));
      MemoryHost host;
      host.files["a.log"] = row.log;
      host.in_place_run = in_place_run;
      host.record_writes = true;
      RunState st(host);
      std::vector<std::string> args = {"vantelle"};
      args.insert(args.end(), row.args.begin(), row.args.end());
      EXPECT_EQ(run_vantelle(st, args), 0);
      EXPECT_NE(host.files[row.path].find(row.text), std::string::npos);
      for (size_t size : host.write_sizes[row.path]) EXPECT_LE(size, kOutputBuffer);
    }
  }
}

TEST(Hostile, BrokenShiftJisIsCarriedByteForByte) {
  // Lone lead bytes before a line end, a "<br>" and the end of the file; NUL
  // bytes in the name, the list and the body; Ctrl-Z alone and in a line.
  using namespace std::string_literals;
  const std::string head1 = "<hr><b>\x82" + sjis("</b>　投稿者：<b>森野") + "\0</b>"s;
  const std::string log = head1 + "\r\n" + kHead2 + "\r\n" +
                          "abc\x82\r\na\0b\0\r\n\x1a\r\nx\x1ay\r\n\x82<br>z\r\n\x82"s;
  const std::string writers = sjis("mo\0x:森\0野\r\n"s);
  RunResult r = run_in_memory({"-d", "a.log"}, {{"a.log", log}, {"WRITER.LST", writers}});
  EXPECT_EQ(r.files, (FileMap{{"a.log", log},
                              {"WRITER.LST", writers},
                              {"mo/C2415304.TXT", head1 + "\r\n" + kHead2 + "\r\n" +
                                                      "abc\x82\r\na\0b\0\r\n\x1a\r\nx\x1ay\r\n"
                                                      "\x82\r\nz\r\n\x82\r\n"s},
                              {"JUNK.TXT", ""},
                              {"LST.TXT", lst_line("mo/C2415304.TXT", sjis("森野\0"s), "\x82")}}));
  EXPECT_EQ(r.console,
            banner() + file_header("a.log") + listing("mo/C2415304.TXT", sjis("森野\0"s), "\x82"));
}

// Writer codes that would name the current directory, or one below a
// separator, are refused: the posts of both writers stay here, and the
// second post of the same name is appended to the file the first one
// created, not replacing it.
TEST(Hostile, CodesThatSpellAnotherDirectoryAreRefusedAndBothPostsKept) {
  const std::string post1 = kHead1 + "\r\n" + kHead2 + "\r\n" + sjis("本文一") + "\r\n";
  const std::string post2 = sjis("<hr><b>題</b>　投稿者：<b>川端</b>") + "\r\n" + kHead2 + "\r\n" +
                            sjis("本文二") + "\r\n";
  RunResult r = run_binary(
      {"-d", "a.log"}, {{"a.log", post1 + post2}, {"WRITER.LST", sjis(".:森野\r\nw/:川端\r\n")}});
  EXPECT_TRUE(same(r.files["C2415304.TXT"], post1 + post2 + "\r\n"));
  EXPECT_EQ(r.files.count("w/C2415304.TXT"), 0u);
  EXPECT_EQ(r.status, 0);
}

// One post per month byte, in one of four forms: the value attribute or the
// 月 text, with the tens digit 0 or 1. Each form has a day of its own, so
// that the file names of different forms never meet.
struct MonthForm {
  bool value_form;
  char tens;
  const char* day;
};
constexpr MonthForm kForms[] = {
    {true, '0', "21"}, {true, '1', "22"}, {false, '0', "23"}, {false, '1', "24"}};

std::string hex(int b) {
  static const char kHex[] = "0123456789ABCDEF";
  return {kHex[b >> 4], kHex[b & 15]};
}

std::string marker(const MonthForm& f, int b) {
  return sjis("本文 ") + (f.value_form ? "V" : "J") + f.tens + " " + hex(b);
}

std::string month_post(const MonthForm& f, int b) {
  std::string digits = std::string(1, f.tens) + static_cast<char>(b);
  std::string date = f.value_form ? "<i value=\"" + digits + f.day + "153045\">"
                                  : sjis("<font>投稿日：") + digits + sjis("月") + f.day +
                                        sjis("日(木)15時30分45秒</font>");
  return sjis("<hr><b>月</b>　投稿者：<b>名</b>") + "\r\n" + date + "\r\n" + marker(f, b) + "\r\n";
}

// The post as its file holds it: as it stands (a bare '&' is a byte).
std::string month_file(const MonthForm& f, int b) {
  (void)b;
  return month_post(f, b);
}

// The month code of a post, or 0 when it names no file: no month, a path
// separator, or a line end inside the date that splits its header.
char month_of(const MonthForm& f, int b) {
  if (b == '\r' || b == '\n') return 0;
  char month = f.tens == '0' ? static_cast<char>(b) : static_cast<char>((b + 0x11) & 0xff);
  return month == '/' ? 0 : month;
}

TEST(Hostile, MonthCodeOfEveryByteNamesFilesOnlyHere) {
  std::string log;
  FileMap posts;  // the post file of each post that names one
  std::vector<std::string> junked;
  for (const MonthForm& f : kForms) {
    for (int b = 0; b < 256; ++b) {
      log += month_post(f, b);
      char month = month_of(f, b);
      if (month == 0) {
        junked.push_back(marker(f, b));
      } else {
        posts[month + std::string(f.day) + "15304.TXT"] = month_file(f, b);
      }
    }
  }
  log += "<hr>\r\n";
  // A month code '/' would have named these files in the root directory.
  std::set<std::string> in_root;
  for (const MonthForm& f : kForms) {
    std::string root_file = std::string("/") + f.day + "15304.TXT";
    if (std::filesystem::exists(root_file)) in_root.insert(root_file);
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a.log"}, std::vector<std::string>{"-d", "a.log"}}) {
    SCOPED_TRACE(args.size());
    bool dirs = args.size() == 2;
    FileMap inputs = {{"a.log", log}, {"WRITER.LST", sjis("w:名\r\n")}};
    RunResult mem = run_in_memory(args, inputs);
    RunResult bin = run_binary(args, inputs);
    EXPECT_TRUE(same(bin.files, mem.files));
    EXPECT_EQ(bin.status, 0);

    // Every file the run left is an input, a listing, or the expected post.
    FileMap rest = mem.files;
    for (const auto& [name, text] : posts) {
      std::string path = (dirs ? "w/" : "") + name;
      EXPECT_TRUE(same(rest[path], text)) << path;
      rest.erase(path);
    }
    const std::string junk = rest["JUNK.TXT"];
    for (const char* kept : {"a.log", "WRITER.LST", "JUNK.TXT", "LST.TXT"}) rest.erase(kept);
    for (const auto& [path, text] : rest) ADD_FAILURE() << "unexpected file " << path;
    // The posts without a file are in JUNK.TXT, each once.
    for (const std::string& m : junked) {
      size_t at = junk.find(m + "\r\n");
      EXPECT_TRUE(at != std::string::npos && junk.find(m + "\r\n", at + 1) == std::string::npos)
          << m;
    }
    for (const MonthForm& f : kForms) {
      std::string root_file = std::string("/") + f.day + "15304.TXT";
      EXPECT_EQ(std::filesystem::exists(root_file), in_root.count(root_file) > 0) << root_file;
    }
  }
}

}  // namespace
}  // namespace vantelle::test

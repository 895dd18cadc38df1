#include "support/index_cases.h"

#include <gtest/gtest.h>

#include "support/sjis.h"
#include "support/two_posts.h"

namespace vantelle::test {

std::string row_html(const Row& r) {
  if (r.missing) {
    return "<tr class=\"missing\"><td>" + r.date + "</td><td>" + r.title +
           " <span class=\"missing\">(ファイルなし)</span></td><td>" + r.name + "</td></tr>\r\n";
  }
  return "<tr><td>" + r.date + "</td><td><a href=\"" + r.href + "\">" + r.title + "</a></td><td>" +
         r.name + "</td></tr>\r\n";
}

std::string raw_row(const std::string& text) {
  return "<tr><td></td><td colspan=\"2\">" + text + "</td></tr>\r\n";
}

namespace {

std::string page(const std::string& title, const std::string& above_table,
                 const std::string& rows) {
  return "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>" +
         title +
         "</title>\r\n<style>\r\n"
         "body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 .5em;"
         "line-height:1.5}\r\n"
         "table{border-collapse:collapse;width:100%}\r\n"
         "th,td{text-align:left;vertical-align:top;padding:.25em .5em;border-bottom:1px solid "
         "#ddd}\r\n"
         "td:first-child{white-space:nowrap}\r\n"
         "@media (max-width:40em){td:first-child{white-space:normal}}\r\n"
         ".missing{color:#888}\r\n"
         "</style>\r\n</head>\r\n<body>\r\n" +
         above_table +
         "<table>\r\n<thead><tr><th>日時</th><th>題名</th><th>投稿者</th></tr></thead>\r\n"
         "<tbody>\r\n" +
         rows + "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
}

}  // namespace

// The top page; `writers` is the inside of its paragraph of writer links.
std::string top_page(const std::string& rows, const std::string& writers) {
  std::string links = writers.empty() ? "" : "<p>作者別の目次:" + writers + "</p>\r\n";
  return page("目次", "<h1>目次</h1>\r\n" + links, rows);
}

std::string writer_page(const std::string& dir, const std::string& rows) {
  return page(dir + " - 目次",
              "<p><a href=\"../INDEX.HTM\">全体の目次</a></p>\r\n<h1>" + dir + "</h1>\r\n", rows);
}

std::string rows(std::initializer_list<Row> list) {
  std::string html;
  for (const Row& r : list) html += row_html(r);
  return html;
}

std::vector<std::string> without_index(const std::vector<std::string>& args) {
  std::vector<std::string> plain;
  for (const std::string& arg : args) {
    if (arg != "-i") plain.push_back(arg);
  }
  return plain;
}

std::vector<IndexCase> IndexCases() {
  std::vector<IndexCase> cases;
  const std::string mori = sjis("mori:森野\r\n");

  cases.push_back({"TextMode",
                   {"-i", "a.log"},
                   {{"a.log", kLog}},
                   {{"INDEX.HTM", top_page(rows({kRow1, kRow2}))}}});

  // -i on for any file of the run asks for the index, whatever follows.
  cases.push_back({"OnForAnEarlierFileOnly",
                   {"-i", "a.log", "-i0", "b.log"},
                   {{"a.log", kLog}, {"b.log", "no posts\r\n"}},
                   {{"INDEX.HTM", top_page(rows({kRow1, kRow2}))}}});

  Row lib1 = kRow1, lib2 = kRow2;
  lib1.href = "C2415304.HTM";
  lib2.href = "C2508000.HTM";
  cases.push_back({"LibraryMode",
                   {"-l", "-i", "a.log"},
                   {{"a.log", kLog}},
                   {{"INDEX.HTM", top_page(rows({lib1, lib2}))}}});

  // With writer directories each gets a page of its own rows, linked from
  // the top, and linking to its files from where it lies.
  Row dir1 = kRow1;
  dir1.href = "mori/C2415304.TXT";
  cases.push_back(
      {"WriterDirectories",
       {"-d", "-i", "a.log"},
       {{"a.log", kLog}, {"WRITER.LST", mori}},
       {{"INDEX.HTM", top_page(rows({dir1, kRow2}), " <a href=\"mori/INDEX.HTM\">mori</a> (1)")},
        {"mori/INDEX.HTM", writer_page("mori", rows({kRow1}))}}});
  Row libdir1 = lib1;
  libdir1.href = "mori/C2415304.HTM";
  cases.push_back(
      {"LibraryWriterDirectories",
       {"-l", "-d", "-i", "a.log"},
       {{"a.log", kLog}, {"WRITER.LST", mori}},
       {{"INDEX.HTM", top_page(rows({libdir1, lib2}), " <a href=\"mori/INDEX.HTM\">mori</a> (1)")},
        {"mori/INDEX.HTM", writer_page("mori", rows({lib1}))}}});

  // The listing as it stands covers earlier runs: a file deleted since keeps
  // its row, marked and without a link; lines that are no listing lines
  // show as they stand; an old index is replaced.
  const std::string earlier = lst_line("C0101000.TXT", sjis("古川"), sjis("元旦")) +
                              lst_line("kawa/C0202000.TXT", sjis("川端"), sjis("消えた")) +
                              sjis("手で書いたメモ <b>\r\n") +
                              sjis("        C0303000.TXT : 途中で") + "\r\n" + "\r\n";
  cases.push_back(
      {"EarlierRunsAndDeletedFiles",
       {"-i", "a.log"},
       {{"a.log", kLog},
        {"LST.TXT", earlier},
        {"C0101000.TXT", "old"},
        {"kawa/", ""},
        {"INDEX.HTM", "old index"},
        {"kawa/INDEX.HTM", "old writer index"}},
       {{"INDEX.HTM", top_page(rows({{"12月1日 01:00:0x", "C0101000.TXT", "元旦", "古川"},
                                     {"12月2日 02:00:0x", "", "消えた", "川端", true}}) +
                                   raw_row("手で書いたメモ &lt;b&gt;") +
                                   raw_row("        C0303000.TXT : 途中で") + rows({kRow1, kRow2}),
                               " <a href=\"kawa/INDEX.HTM\">kawa</a> (1)")},
        {"kawa/INDEX.HTM",
         writer_page("kawa", rows({{"12月2日 02:00:0x", "", "消えた", "川端", true}}))}}});

  // What a title shows: the board's entities as written, '<', '&' and '"'
  // escaped, the listing's own markers inside it kept. A writer directory
  // that is gone gets no page and no link; a path that leaves the current
  // directory gets no link.
  const std::string title_log = sjis(
      "<hr><b>AT&T &lt;b&gt; さん [ 会 ] \"q\"</b>　投稿者：<b>森野</b>\r\n"
      "<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n本文\r\n");
  cases.push_back(
      {"TitlesAndNames",
       {"-i", "a.log"},
       {{"a.log", title_log},
        {"LST.TXT",
         lst_line("gone/C0101000.TXT", sjis("森 さん [ 野"), sjis("<script>x</script>")) +
             lst_line("../C0101000.TXT", sjis("外"), sjis("外")) +
             lst_line("/etc/C0101000.TXT", sjis("外"), sjis("外"))}},
       {{"INDEX.HTM", top_page(rows({{"12月1日 01:00:0x", "",
                                      "野 さん [ &lt;script&gt;x&lt;/script&gt;", "森", true}}) +
                                   raw_row("     ../C0101000.TXT : 外 さん [ 外 ]") +
                                   raw_row("   /etc/C0101000.TXT : 外 さん [ 外 ]") +
                                   rows({{"12月24日 15:30:4x", "C2415304.TXT",
                                          "AT&amp;T &lt;b&gt; さん [ 会 ] &quot;q&quot;", "森野"}}),
                               " gone (1)")}}});

  // Nothing cut, and the index still shows what LST.TXT holds.
  cases.push_back({"NothingCut",
                   {"-i", "empty.log"},
                   {{"empty.log", ""}, {"LST.TXT", lst_line("C0101000.TXT", "x", "y")}},
                   {{"INDEX.HTM", top_page(rows({{"12月1日 01:00:0x", "", "y", "x", true}}))}}});

  // -i counts for the files after it only.
  // Under -u the listing lines are UTF-8; the pages are the same.
  cases.push_back({"Utf8Files",
                   {"-u", "-i", "a.log"},
                   {{"a.log", kLog}},
                   {{"INDEX.HTM", top_page(rows({kRow1, kRow2}))}}});

  // A writer directory with a Japanese code: listed in Shift-JIS, or in
  // UTF-8 under -u, and linked by the name it has on the file system (here
  // the code's own bytes: the C locale).
  const std::string tsuki = sjis("月影");
  Row tsuki1 = kRow1;
  tsuki1.href = "%8C%8E%89e/C2415304.TXT";
  for (const char* u : {"-u0", "-u"}) {
    cases.push_back({std::string("JapaneseWriterDirectory") + (u[2] ? "" : "Utf8"),
                     {u, "-d", "-i", "a.log"},
                     {{"a.log", kLog}, {"WRITER.LST", tsuki + sjis(":森野\r\n")}},
                     {{"INDEX.HTM", top_page(rows({tsuki1, kRow2}),
                                             " <a href=\"%8C%8E%89e/INDEX.HTM\">月影</a> (1)")},
                      {tsuki + "/INDEX.HTM", writer_page("月影", rows({kRow1}))}}});
  }

  cases.push_back({"SwitchAfterTheLastFile", {"a.log", "-i"}, {{"a.log", kLog}}, {}});
  cases.push_back({"SwitchedOffAgain", {"-i", "-i0", "a.log"}, {{"a.log", kLog}}, {}});

  // Lines of both encodings in one LST.TXT: those of -u are UTF-8.
  const std::string utf8_lines =
      "        C0101000.TXT : 森野 さん [ 雪 &amp; 氷 ]\r\n"
      "kawa/C0202000.TXT : 川端 さん [ 春 ]\r\n";
  cases.push_back(
      {"ListingLinesOfBothEncodings",
       {"-i", "a.log"},
       {{"a.log", kLog},
        {"LST.TXT", utf8_lines},
        {"C0101000.TXT", "x"},
        {"kawa/", ""},
        {"kawa/C0202000.TXT", "y"}},
       {{"INDEX.HTM", top_page(rows({{"12月1日 01:00:0x", "C0101000.TXT", "雪 &amp; 氷", "森野"},
                                     {"12月2日 02:00:0x", "kawa/C0202000.TXT", "春", "川端"},
                                     kRow1,
                                     kRow2}),
                               " <a href=\"kawa/INDEX.HTM\">kawa</a> (1)")},
        {"kawa/INDEX.HTM",
         writer_page("kawa", rows({{"12月2日 02:00:0x", "C0202000.TXT", "春", "川端"}}))}}});
  return cases;
}

void expect_pages(const IndexCase& c, const RunResult& with, const RunResult& without) {
  // Without -i no index is written, nor changed.
  for (const auto& [path, data] : without.files) {
    if (!path.ends_with("INDEX.HTM")) continue;
    auto input = c.inputs.find(path);
    EXPECT_TRUE(input != c.inputs.end() && input->second == data) << path;
  }
  EXPECT_EQ(with.console, without.console);
  EXPECT_EQ(with.status, without.status);
  FileMap expected = without.files;
  for (const auto& [path, data] : c.pages) expected[path] = data;
  EXPECT_EQ(with.files, expected);
}

void check_two_runs(Runner run) {
  const std::string third = sjis(
      "<hr><b>三</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月26日(土)09時10分20秒</font><p>\r\n"
      "本文三\r\n");
  const std::string expected = top_page(
      rows({kRow1, kRow2}) + row_html({"12月26日 09:10:2x", "mori/C2609102.TXT", "三", "森野"}),
      " <a href=\"mori/INDEX.HTM\">mori</a> (1)");
  RunResult first = run({"-i", "a.log"}, {{"a.log", kLog}});
  FileMap files = first.files;
  files["b.log"] = third;
  files["WRITER.LST"] = sjis("mori:森野\r\n");
  files["mori/"] = "";
  RunResult second = run({"-d", "-i", "b.log"}, files);
  EXPECT_EQ(first.files["INDEX.HTM"], top_page(rows({kRow1, kRow2})));
  EXPECT_EQ(second.files["INDEX.HTM"], expected);
  EXPECT_EQ(second.files["mori/INDEX.HTM"],
            writer_page("mori", rows({{"12月26日 09:10:2x", "C2609102.TXT", "三", "森野"}})));
  EXPECT_EQ(second.status, 0);
}

}  // namespace vantelle::test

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

std::string rows(std::initializer_list<Row> list) {
  std::string html;
  for (const Row& r : list) html += row_html(r);
  return html;
}

std::string thread(const std::string& subject, std::initializer_list<Row> list) {
  return "<tbody>\r\n<tr class=\"thread\"><th colspan=\"3\">" + subject + " (" +
         std::to_string(list.size()) + ")</th></tr>\r\n" + rows(list) + "</tbody>\r\n";
}

std::string threads_of(std::initializer_list<Row> list) {
  std::string html;
  for (const Row& r : list) html += thread(r.title, {r});
  return html;
}

namespace {

std::string page(const std::string& title, const std::string& above_table,
                 const std::string& table) {
  return "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
         "<meta name=\"generator\" content=\"vantelle\">\r\n"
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
         "tr.thread th{background:#eef;padding-top:.75em}\r\n"
         "</style>\r\n</head>\r\n<body>\r\n" +
         above_table +
         "<table>\r\n<thead><tr><th>日時</th><th>題名</th><th>投稿者</th></tr></thead>\r\n" +
         table + "</table>\r\n</body>\r\n</html>\r\n";
}

const std::string kIndexNav = "<p>日付順 | <a href=\"THREAD.HTM\">スレッド別</a></p>\r\n";
const std::string kThreadNav = "<p><a href=\"INDEX.HTM\">日付順</a> | スレッド別</p>\r\n";

std::string counts(size_t posts, const std::string& more = "") {
  return "<p>投稿 " + std::to_string(posts) + " 件" + more + "</p>\r\n";
}

std::string thread_count(size_t n) {
  return "、スレッド " + std::to_string(n) + " 件";
}

}  // namespace

std::string top_index(const std::string& rows, size_t posts, size_t writers,
                      const std::string& writers_html) {
  std::string links = writers_html.empty() ? "" : "<p>作者別の目次:" + writers_html + "</p>\r\n";
  return page("目次",
              "<h1>目次</h1>\r\n" + counts(posts, "、投稿者 " + std::to_string(writers) + " 人") +
                  kIndexNav + links,
              "<tbody>\r\n" + rows + "</tbody>\r\n");
}

std::string top_threads(const std::string& threads, size_t posts, size_t thread_number) {
  return page(
      "スレッド別の目次",
      "<h1>スレッド別の目次</h1>\r\n" + counts(posts, thread_count(thread_number)) + kThreadNav,
      threads);
}

std::string writer_index(const std::string& heading, const std::string& rows, size_t posts) {
  return page(heading + " - 目次",
              "<p><a href=\"../INDEX.HTM\">全体の目次</a></p>\r\n<h1>" + heading + "</h1>\r\n" +
                  counts(posts) + kIndexNav,
              "<tbody>\r\n" + rows + "</tbody>\r\n");
}

std::string writer_threads(const std::string& heading, const std::string& threads, size_t posts,
                           size_t thread_number) {
  return page(heading + " - スレッド別の目次",
              "<p><a href=\"../THREAD.HTM\">全体のスレッド別の目次</a></p>\r\n<h1>" + heading +
                  "</h1>\r\n" + counts(posts, thread_count(thread_number)) + kThreadNav,
              threads);
}

FileMap top_pages(std::initializer_list<Row> list, size_t writers) {
  return {{"INDEX.HTM", top_index(rows(list), list.size(), writers)},
          {"THREAD.HTM", top_threads(threads_of(list), list.size(), list.size())}};
}

std::vector<std::string> without_index(const std::vector<std::string>& args) {
  std::vector<std::string> plain;
  for (const std::string& arg : args) {
    if (arg != "-i") plain.push_back(arg);
  }
  return plain;
}

namespace {

// An index page of an earlier run, which a run may replace.
const std::string kOldPage = "<html><head><meta name=\"generator\" content=\"vantelle\">old";

}  // namespace

std::vector<IndexCase> IndexCases() {
  std::vector<IndexCase> cases;
  const std::string mori = sjis("mori:森野\r\n");

  cases.push_back({"TextMode", {"-i", "a.log"}, {{"a.log", kLog}}, top_pages({kRow1, kRow2}, 2)});

  // -i on for any file of the run asks for the index, whatever follows.
  cases.push_back({"OnForAnEarlierFileOnly",
                   {"-i", "a.log", "-i0", "b.log"},
                   {{"a.log", kLog}, {"b.log", "no posts\r\n"}},
                   top_pages({kRow1, kRow2}, 2)});

  Row lib1 = kRow1, lib2 = kRow2;
  lib1.href = "C2415304.HTM";
  lib2.href = "C2508000.HTM";
  cases.push_back(
      {"LibraryMode", {"-l", "-i", "a.log"}, {{"a.log", kLog}}, top_pages({lib1, lib2}, 2)});

  // With writer directories each gets pages of its own rows, headed by the
  // writer's name, linked from the top, and linking to its files from
  // where they lie.
  Row dir1 = kRow1;
  dir1.href = "mori/C2415304.TXT";
  const std::string mori_link = " <a href=\"mori/INDEX.HTM\">森野 (mori)</a> (1)";
  cases.push_back(
      {"WriterDirectories",
       {"-d", "-i", "a.log"},
       {{"a.log", kLog}, {"WRITER.LST", mori}},
       {{"INDEX.HTM", top_index(rows({dir1, kRow2}), 2, 2, mori_link)},
        {"THREAD.HTM", top_threads(threads_of({dir1, kRow2}), 2, 2)},
        {"mori/INDEX.HTM", writer_index("森野 (mori)", rows({kRow1}), 1)},
        {"mori/THREAD.HTM", writer_threads("森野 (mori)", threads_of({kRow1}), 1, 1)}}});
  Row libdir1 = lib1;
  libdir1.href = "mori/C2415304.HTM";
  cases.push_back({"LibraryWriterDirectories",
                   {"-l", "-d", "-i", "a.log"},
                   {{"a.log", kLog}, {"WRITER.LST", mori}},
                   {{"INDEX.HTM", top_index(rows({libdir1, lib2}), 2, 2, mori_link)},
                    {"THREAD.HTM", top_threads(threads_of({libdir1, lib2}), 2, 2)},
                    {"mori/INDEX.HTM", writer_index("森野 (mori)", rows({lib1}), 1)},
                    {"mori/THREAD.HTM", writer_threads("森野 (mori)", threads_of({lib1}), 1, 1)}}});

  // The listing as it stands covers earlier runs: a file deleted since keeps
  // its row, marked and without a link; lines that are no listing lines
  // show as they stand, in INDEX.HTM only; old pages of the tool are
  // replaced. A writer directory whose listed files are all gone gets no
  // pages: its old page stays, and the top page names it without a link.
  const std::string earlier = lst_line("C0101000.TXT", sjis("古川"), sjis("元旦")) +
                              lst_line("kawa/C0202000.TXT", sjis("川端"), sjis("消えた")) +
                              sjis("手で書いたメモ <b>\r\n") +
                              sjis("        C0303000.TXT : 途中で") + "\r\n" + "\r\n";
  const Row new_year = {"12月1日 01:00:0x", "C0101000.TXT", "元旦", "古川"};
  const Row gone = {"12月2日 02:00:0x", "", "消えた", "川端", true};
  cases.push_back(
      {"EarlierRunsAndDeletedFiles",
       {"-i", "a.log"},
       {{"a.log", kLog},
        {"LST.TXT", earlier},
        {"C0101000.TXT", "old"},
        {"kawa/", ""},
        {"INDEX.HTM", kOldPage},
        {"THREAD.HTM", kOldPage},
        {"kawa/INDEX.HTM", "old writer index"}},
       {{"INDEX.HTM", top_index(rows({new_year, gone}) + raw_row("手で書いたメモ &lt;b&gt;") +
                                    raw_row("        C0303000.TXT : 途中で") + rows({kRow1, kRow2}),
                                4, 3, " 川端 (kawa) (1)")},
        {"THREAD.HTM", top_threads(threads_of({new_year, gone, kRow1, kRow2}), 4, 4)}}});

  // What a title shows: the board's entities as written, '<', '&' and '"'
  // escaped, the listing's own markers inside it kept. A writer directory
  // that is gone gets no page and no link; a path that leaves the current
  // directory gets no link.
  const std::string title_log = sjis(
      "<hr><b>AT&T &lt;b&gt; さん [ 会 ] \"q\"</b>　投稿者：<b>森野</b>\r\n"
      "<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n本文\r\n");
  const Row script = {"12月1日 01:00:0x", "", "野 さん [ &lt;script&gt;x&lt;/script&gt;", "森",
                      true};
  const Row att = {"12月24日 15:30:4x", "C2415304.TXT",
                   "AT&amp;T &lt;b&gt; さん [ 会 ] &quot;q&quot;", "森野"};
  cases.push_back(
      {"TitlesAndNames",
       {"-i", "a.log"},
       {{"a.log", title_log},
        {"LST.TXT",
         lst_line("gone/C0101000.TXT", sjis("森 さん [ 野"), sjis("<script>x</script>")) +
             lst_line("../C0101000.TXT", sjis("外"), sjis("外")) +
             lst_line("/etc/C0101000.TXT", sjis("外"), sjis("外"))}},
       {{"INDEX.HTM", top_index(rows({script}) + raw_row("     ../C0101000.TXT : 外 さん [ 外 ]") +
                                    raw_row("   /etc/C0101000.TXT : 外 さん [ 外 ]") + rows({att}),
                                2, 2, " 森 (gone) (1)")},
        {"THREAD.HTM", top_threads(threads_of({script, att}), 2, 2)}}});

  // Nothing cut, and the index still shows what LST.TXT holds.
  cases.push_back({"NothingCut",
                   {"-i", "empty.log"},
                   {{"empty.log", ""}, {"LST.TXT", lst_line("C0101000.TXT", "x", "y")}},
                   top_pages({{"12月1日 01:00:0x", "", "y", "x", true}}, 1)});

  // Under -u the listing lines are UTF-8; the pages are the same.
  cases.push_back(
      {"Utf8Files", {"-u", "-i", "a.log"}, {{"a.log", kLog}}, top_pages({kRow1, kRow2}, 2)});

  // A byte that did not convert under -u stays in the listing line, which
  // is still read as UTF-8: the title shows U+FFFD there, and links.
  const std::string stray_log = sjis("<hr><b>雪") + "\x85\x40" +
                                sjis(
                                    "</b>　投稿者：<b>森野</b>\r\n"
                                    "<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n本文\r\n");
  cases.push_back({"Utf8LineWithAByteThatDidNotConvert",
                   {"-u", "-i", "a.log"},
                   {{"a.log", stray_log}},
                   top_pages({{kRow1.date, kRow1.href, "雪\uFFFD@", "森野"}}, 1)});

  // A writer directory with a Japanese code: listed in Shift-JIS, or in
  // UTF-8 under -u, and linked by the name it has on the file system (here
  // the code's own bytes: the C locale).
  const std::string tsuki = sjis("月影");
  Row tsuki1 = kRow1;
  tsuki1.href = "%8C%8E%89e/C2415304.TXT";
  for (const char* u : {"-u0", "-u"}) {
    const std::string heading = "森野 (月影)";
    cases.push_back(
        {std::string("JapaneseWriterDirectory") + (u[2] ? "" : "Utf8"),
         {u, "-d", "-i", "a.log"},
         {{"a.log", kLog}, {"WRITER.LST", tsuki + sjis(":森野\r\n")}},
         {{"INDEX.HTM", top_index(rows({tsuki1, kRow2}), 2, 2,
                                  " <a href=\"%8C%8E%89e/INDEX.HTM\">" + heading + "</a> (1)")},
          {"THREAD.HTM", top_threads(threads_of({tsuki1, kRow2}), 2, 2)},
          {tsuki + "/INDEX.HTM", writer_index(heading, rows({kRow1}), 1)},
          {tsuki + "/THREAD.HTM", writer_threads(heading, threads_of({kRow1}), 1, 1)}}});
  }

  cases.push_back({"SwitchAfterTheLastFile", {"a.log", "-i"}, {{"a.log", kLog}}, {}});
  cases.push_back({"SwitchedOffAgain", {"-i", "-i0", "a.log"}, {{"a.log", kLog}}, {}});

  // Lines of both encodings in one LST.TXT: those of -u are UTF-8.
  const std::string utf8_lines =
      "        C0101000.TXT : 森野 さん [ 雪 &amp; 氷 ]\r\n"
      "kawa/C0202000.TXT : 川端 さん [ 春 ]\r\n";
  const Row snow = {"12月1日 01:00:0x", "C0101000.TXT", "雪 &amp; 氷", "森野"};
  const Row spring = {"12月2日 02:00:0x", "kawa/C0202000.TXT", "春", "川端"};
  Row spring_here = spring;
  spring_here.href = "C0202000.TXT";
  cases.push_back(
      {"ListingLinesOfBothEncodings",
       {"-i", "a.log"},
       {{"a.log", kLog},
        {"LST.TXT", utf8_lines},
        {"C0101000.TXT", "x"},
        {"kawa/", ""},
        {"kawa/C0202000.TXT", "y"}},
       {{"INDEX.HTM", top_index(rows({snow, spring, kRow1, kRow2}), 4, 2,
                                " <a href=\"kawa/INDEX.HTM\">川端 (kawa)</a> (1)")},
        {"THREAD.HTM", top_threads(threads_of({snow, spring, kRow1, kRow2}), 4, 4)},
        {"kawa/INDEX.HTM", writer_index("川端 (kawa)", rows({spring_here}), 1)},
        {"kawa/THREAD.HTM", writer_threads("川端 (kawa)", threads_of({spring_here}), 1, 1)}}});

  // Replies gather under the subject of their thread, in the order of the
  // threads' first posts; a writer page orders its own threads, by their
  // first posts there.
  const std::string replies = lst_line("C0101000.TXT", sjis("川端"), sjis("春")) +
                              lst_line("mori/C0102000.TXT", sjis("森野"), sjis("雪")) +
                              lst_line("C0103000.TXT", sjis("川端"), sjis("Re: 雪")) +
                              lst_line("mori/C0104000.TXT", sjis("森野"), sjis("Re^2: 春")) +
                              lst_line("mori/C0105000.TXT", sjis("森野"), sjis("Ｒｅ：Re(3): 雪"));
  const Row spring1 = {"12月1日 01:00:0x", "C0101000.TXT", "春", "川端"};
  const Row snow1 = {"12月1日 02:00:0x", "mori/C0102000.TXT", "雪", "森野"};
  const Row snow2 = {"12月1日 03:00:0x", "C0103000.TXT", "Re: 雪", "川端"};
  const Row spring2 = {"12月1日 04:00:0x", "mori/C0104000.TXT", "Re^2: 春", "森野"};
  const Row snow3 = {"12月1日 05:00:0x", "mori/C0105000.TXT", "Ｒｅ：Re(3): 雪", "森野"};
  auto here = [](Row r) {
    r.href = r.href.substr(5);
    return r;
  };
  FileMap reply_inputs = {{"LST.TXT", replies}, {"empty.log", ""}, {"mori/", ""}};
  for (const char* file : {"C0101000.TXT", "C0103000.TXT", "mori/C0102000.TXT", "mori/C0104000.TXT",
                           "mori/C0105000.TXT"}) {
    reply_inputs[file] = "x";
  }
  cases.push_back(
      {"Threads",
       {"-i", "empty.log"},
       reply_inputs,
       {{"INDEX.HTM", top_index(rows({spring1, snow1, snow2, spring2, snow3}), 5, 2,
                                " <a href=\"mori/INDEX.HTM\">森野 (mori)</a> (3)")},
        {"THREAD.HTM",
         top_threads(thread("春", {spring1, spring2}) + thread("雪", {snow1, snow2, snow3}), 5, 2)},
        {"mori/INDEX.HTM",
         writer_index("森野 (mori)", rows({here(snow1), here(spring2), here(snow3)}), 3)},
        {"mori/THREAD.HTM",
         writer_threads("森野 (mori)",
                        thread("雪", {here(snow1), here(snow3)}) + thread("春", {here(spring2)}), 3,
                        2)}}});

  // A post listed again shows once, at its first place: the same path,
  // writer and title, in either encoding. Two posts of one file (they share
  // it) show both, and so does the same title by another writer.
  const std::string again = lst_line("C0101000.TXT", sjis("森野"), sjis("雪")) +
                            lst_line("C0102000.TXT", sjis("川端"), sjis("春")) +
                            "        C0101000.TXT : 森野 さん [ 雪 ]\r\n" +
                            lst_line("C0101000.TXT", sjis("森野"), sjis("雪の二")) +
                            lst_line("C0101000.TXT", sjis("川端"), sjis("雪")) +
                            lst_line("C0101000.TXT", sjis("森野"), sjis("雪"));
  const Row first = {"12月1日 01:00:0x", "C0101000.TXT", "雪", "森野"};
  const Row second = {"12月1日 02:00:0x", "", "春", "川端", true};
  const Row same_file = {"12月1日 01:00:0x", "C0101000.TXT", "雪の二", "森野"};
  const Row other_writer = {"12月1日 01:00:0x", "C0101000.TXT", "雪", "川端"};
  cases.push_back(
      {"PostsListedAgain",
       {"-i", "empty.log"},
       {{"LST.TXT", again}, {"empty.log", ""}, {"C0101000.TXT", "x"}},
       {{"INDEX.HTM", top_index(rows({first, second, same_file, other_writer}), 4, 2)},
        {"THREAD.HTM", top_threads(thread("雪", {first, other_writer}) + thread("春", {second}) +
                                       thread("雪の二", {same_file}),
                                   4, 3)}}});

  // Pages that the tool did not write are never replaced, and a directory
  // gets pages only when a listed file in it exists: a listing line that
  // names docs/x.TXT leaves the user's docs/INDEX.HTM alone whether or not
  // that file is there, and without it docs gets no THREAD.HTM either.
  const std::string docs_line = lst_line("docs/x.TXT", "x", "y");
  const std::string user_page = "<html>my own page</html>";
  const Row docs_row = {"", "docs/x.TXT", "y", "x"};
  Row docs_gone = docs_row;
  docs_gone.href.clear();
  docs_gone.missing = true;
  cases.push_back(
      {"ForeignPageInADirectoryWithoutListedFiles",
       {"-i", "empty.log"},
       {{"empty.log", ""}, {"LST.TXT", docs_line}, {"docs/", ""}, {"docs/INDEX.HTM", user_page}},
       {{"INDEX.HTM", top_index(rows({docs_gone}), 1, 1, " x (docs) (1)")},
        {"THREAD.HTM", top_threads(threads_of({docs_gone}), 1, 1)}}});
  cases.push_back({"ForeignPageInAWriterDirectory",
                   {"-i", "empty.log"},
                   {{"empty.log", ""},
                    {"LST.TXT", docs_line},
                    {"docs/", ""},
                    {"docs/x.TXT", "mine"},
                    {"docs/INDEX.HTM", user_page}},
                   {{"INDEX.HTM", top_index(rows({docs_row}), 1, 1, " x (docs) (1)")},
                    {"THREAD.HTM", top_threads(threads_of({docs_row}), 1, 1)}},
                   1,
                   "vantelle: docs/INDEX.HTM: not written by vantelle; left as it is\n"});
  // The same for the top pages: the writer pages are still written.
  cases.push_back({"ForeignTopPage",
                   {"-i", "a.log"},
                   {{"a.log", kLog}, {"THREAD.HTM", user_page}},
                   {},
                   1,
                   "vantelle: THREAD.HTM: not written by vantelle; left as it is\n"});
  // A file at the temporary name (another run's, under the in-memory
  // host's process id) is left alone: the next name is taken.
  cases.push_back({"TemporaryNameTaken",
                   {"-i", "a.log"},
                   {{"a.log", kLog}, {"INDEX.TMP.4242.0", "another run's"}},
                   top_pages({kRow1, kRow2}, 2)});
  return cases;
}

void expect_pages(const IndexCase& c, const RunResult& with, const RunResult& without) {
  // Without -i no index is written, nor changed.
  for (const auto& [path, data] : without.files) {
    if (!path.ends_with("INDEX.HTM") && !path.ends_with("THREAD.HTM")) continue;
    auto input = c.inputs.find(path);
    EXPECT_TRUE(input != c.inputs.end() && input->second == data) << path;
  }
  EXPECT_EQ(with.console, without.console);
  EXPECT_EQ(with.status, c.status == -1 ? without.status : c.status);
  if (windows_binary()) {
    EXPECT_EQ(without_reasons(with.errors), without_reasons(without.errors + c.errors));
  } else {
    EXPECT_EQ(with.errors, without.errors + c.errors);
  }
  FileMap expected = without.files;
  for (const auto& [path, data] : c.pages) expected[path] = data;
  EXPECT_EQ(with.files, expected);
}

void check_two_runs(Runner run) {
  const std::string third = sjis(
      "<hr><b>三</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月26日(土)09時10分20秒</font><p>\r\n"
      "本文三\r\n");
  const Row third_row = {"12月26日 09:10:2x", "mori/C2609102.TXT", "三", "森野"};
  Row third_here = third_row;
  third_here.href = "C2609102.TXT";
  RunResult first = run({"-i", "a.log"}, {{"a.log", kLog}});
  FileMap files = first.files;
  files["b.log"] = third;
  files["WRITER.LST"] = sjis("mori:森野\r\n");
  files["mori/"] = "";
  RunResult second = run({"-d", "-i", "b.log"}, files);
  EXPECT_EQ(first.files["INDEX.HTM"], top_index(rows({kRow1, kRow2}), 2, 2));
  EXPECT_EQ(second.files["INDEX.HTM"],
            top_index(rows({kRow1, kRow2, third_row}), 3, 2,
                      " <a href=\"mori/INDEX.HTM\">森野 (mori)</a> (1)"));
  EXPECT_EQ(second.files["THREAD.HTM"], top_threads(threads_of({kRow1, kRow2, third_row}), 3, 3));
  EXPECT_EQ(second.files["mori/INDEX.HTM"], writer_index("森野 (mori)", rows({third_here}), 1));
  EXPECT_EQ(second.status, 0);
}

void check_repeated_runs(Runner run) {
  FileMap files = {{"a.log", kLog}};
  for (int i = 0; i < 3; ++i) {
    RunResult r = run({"-i", "a.log"}, files);
    EXPECT_EQ(r.status, 0);
    files = r.files;
  }
  EXPECT_EQ(files["LST.TXT"], lst_line("C2415304.TXT", sjis("森野"), sjis("一")) +
                                  lst_line("C2508000.TXT", sjis("川端"), sjis("二")) +
                                  lst_line("C2415304.TXT", sjis("森野"), sjis("一")) +
                                  lst_line("C2508000.TXT", sjis("川端"), sjis("二")) +
                                  lst_line("C2415304.TXT", sjis("森野"), sjis("一")) +
                                  lst_line("C2508000.TXT", sjis("川端"), sjis("二")));
  EXPECT_EQ(files["INDEX.HTM"], top_pages({kRow1, kRow2}, 2)["INDEX.HTM"]);
  EXPECT_EQ(files["THREAD.HTM"], top_pages({kRow1, kRow2}, 2)["THREAD.HTM"]);
}

void check_index_alone(Runner run) {
  FileMap earlier = {{"LST.TXT", lst_line("C2415304.TXT", sjis("森野"), sjis("一"))},
                     {"C2415304.TXT", "x"},
                     {"INDEX.HTM", kOldPage}};
  RunResult alone = run({"-i"}, earlier);
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.console, banner());
  EXPECT_EQ(alone.errors, "");
  FileMap expected = earlier;
  for (const auto& [path, data] : top_pages({kRow1}, 1)) expected[path] = data;
  EXPECT_EQ(alone.files, expected);

  // Switches only, -i on at the end: the same.
  EXPECT_EQ(run({"-l", "-i", "-d"}, earlier).files, expected);

  RunResult none = run({"-i"}, {{"INDEX.HTM", kOldPage}});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.console, banner());
  EXPECT_EQ(none.errors, "vantelle: LST.TXT: No such file or directory\n");
  EXPECT_EQ(none.files, (FileMap{{"INDEX.HTM", kOldPage}}));

  // Without -i at the end of the switches it is the usage text, as before.
  RunResult off = run({"-i", "-i0"}, earlier);
  EXPECT_EQ(off.status, 2);
  EXPECT_EQ(off.console, banner() + usage());
  EXPECT_EQ(off.files, earlier);
}

}  // namespace vantelle::test

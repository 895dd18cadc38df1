// The index pages in a real browser: the example log is cut with -l -d -i,
// headless Chromium loads each INDEX.HTM and THREAD.HTM, and the document
// it builds must show every listing line's date, title and writer (on
// THREAD.HTM under its thread), and every link in it must lead to an
// existing file. Skipped where Chromium is not installed,
// unless VANTELLE_NEED_BROWSER is set (as in CI).
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "support/browser.h"
#include "support/cut_case.h"
#include "support/sjis.h"

namespace fs = std::filesystem;

namespace vantelle::test {
namespace {

// The browser to run: $VANTELLE_CHROMIUM, else chromium on the PATH.

std::string utf8_of(const std::string& cp932) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(cp932.size() * 3 + 1, '\0');
  char* in = const_cast<char*>(cp932.data());
  size_t in_left = cp932.size();
  char* dst = out.data();
  size_t out_left = out.size();
  iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// The text of an HTML fragment: tags dropped, the references the browser
// writes back decoded.
std::string text_of(const std::string& html) {
  std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
  for (auto [entity, c] :
       {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
        std::pair{"&nbsp;", " "}, std::pair{"&amp;", "&"}}) {
    for (size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::strlen(entity), c);
  }
  return text;
}

std::string percent_decoded(const std::string& href) {
  std::string out;
  for (size_t i = 0; i < href.size(); ++i) {
    if (href[i] == '%' && i + 2 < href.size()) {
      out += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += href[i];
    }
  }
  return out;
}

// The date a post file's name stands for, as a reader expects to see it.
std::string expected_date(const std::string& file) {
  std::string base = file.substr(0, 8);
  int month = base[0] >= 'A' ? base[0] - 'A' + 10 : base[0] - '0';
  int day = std::stoi(base.substr(1, 2));
  return std::to_string(month) + "月" + std::to_string(day) + "日 " + base.substr(3, 2) + ":" +
         base.substr(5, 2) + ":" + base.substr(7, 1) + "x";
}

struct Listed {
  std::string path, name, title;
};

// The example's listing lines (none of them ambiguous), in UTF-8, with the
// board's entities shown as the browser shows them.
std::vector<Listed> read_listing(const fs::path& lst) {
  std::vector<Listed> listed;
  std::istringstream lines(utf8_of(read_file(lst)));
  std::regex form(R"(^ *(\S+) : (.*?) さん \[ (.*) \]\r$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, form)) << line;
    if (!m.empty()) listed.push_back({m[1], m[2], text_of(m[3])});
  }
  return listed;
}

// The subject of a title's thread, for the example's titles: without
// their leading "Re: ".
std::string subject_of(std::string title) {
  while (title.starts_with("Re: ")) title.erase(0, 4);
  return title;
}

// The cells of a row, as text.
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  std::regex td("<td>(.*?)</td>");
  for (auto it = std::sregex_iterator(row.begin(), row.end(), td); it != std::sregex_iterator();
       ++it) {
    cells.push_back(text_of((*it)[1]));
  }
  return cells;
}

class IndexBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = find_chromium();
    if (chromium_.empty()) {
      if (std::getenv("VANTELLE_NEED_BROWSER")) FAIL() << "chromium is not installed";
      GTEST_SKIP() << "chromium is not installed (apt-get install chromium): the index pages "
                      "are not checked in a browser";
    }
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("vantelle-browser-" + std::to_string(rd()));
    fs::create_directories(root_ / "work");
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  fs::path work() const { return root_ / "work"; }

  // The document Chromium builds from the page at `path`.
  std::string dump_dom(const fs::path& path) {
    return run_chromium(chromium_, "--dump-dom", path, root_ / "profile");
  }

  // Checks that every link of `dom` resolves to a file that exists, and
  // counts them.
  static size_t links_in(const std::string& dom, const fs::path& page_dir) {
    std::regex href("href=\"([^\"]*)\"");
    size_t links = 0;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), href); it != std::sregex_iterator();
         ++it, ++links) {
      fs::path target = page_dir / percent_decoded(text_of((*it)[1]));
      EXPECT_TRUE(fs::is_regular_file(target)) << target;
    }
    return links;
  }

  std::string chromium_;
  fs::path root_;
};

TEST_F(IndexBrowserTest, EveryRowShowsAndEveryLinkLeadsToAFile) {
  std::ofstream(work() / "WRITER.LST", std::ios::binary)
      << sjis("mori:森野みどり\r\nkawa:川端\r\nyamada:Yamada Taro\r\n月影:月影\r\n");
  // A title with the board's entities, a bare '&' and the listing's marker.
  std::ofstream(work() / "extra.log", std::ios::binary) << sjis(
      "<hr><b>AT&T &lt;b&gt; さん [ 会 ]</b>　投稿者：<b>森野みどり</b>\r\n"
      "<font>投稿日：12月30日(水)10時20分30秒</font><p>\r\n本文\r\n");
  // In a UTF-8 locale the directory 月影 has a UTF-8 name, and LST.TXT the
  // Shift-JIS path.
  std::string command = "cd " + shell_quote(work().string()) + " && LC_ALL=C.UTF-8 " VANTELLE_BIN +
                        std::string(" -l -d -i ") + shell_quote(VANTELLE_EXAMPLES "/board.log") +
                        " extra.log >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::vector<Listed> listed = read_listing(work() / "LST.TXT");
  ASSERT_GT(listed.size(), 10u);
  std::map<std::string, std::vector<Listed>> pages;  // page directory -> its rows
  for (const Listed& row : listed) {
    pages[""].push_back(row);
    size_t slash = row.path.find('/');
    if (slash != std::string::npos) {
      pages[row.path.substr(0, slash)].push_back({row.path.substr(slash + 1), row.name, row.title});
    }
  }
  EXPECT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages.count("月影"), 1u);

  for (const auto& [dir, rows] : pages) {
    SCOPED_TRACE("page of '" + dir + "'");
    fs::path page_dir = dir.empty() ? work() : work() / dir;
    std::string dom = dump_dom(page_dir / "INDEX.HTM");
    ASSERT_NE(dom.find("</html>"), std::string::npos) << "no document";

    // One row per listing line, in order, with its date, title and writer.
    std::vector<std::string> shown;
    std::regex tr("<tr>(.*?)</tr>");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), tr); it != std::sregex_iterator();
         ++it) {
      std::string cells = (*it)[1];
      if (cells.find("<th>") == std::string::npos) shown.push_back(cells);
    }
    ASSERT_EQ(shown.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string file = fs::path(rows[i].path).filename().string();
      std::vector<std::string> cells = cells_of(shown[i]);
      ASSERT_EQ(cells.size(), 3u) << shown[i];
      EXPECT_EQ(cells[0], expected_date(file));
      EXPECT_EQ(cells[1], rows[i].title);
      EXPECT_EQ(cells[2], rows[i].name);
      std::smatch link;
      ASSERT_TRUE(std::regex_search(shown[i], link, std::regex("href=\"([^\"]*)\""))) << shown[i];
      EXPECT_EQ(percent_decoded(text_of(link[1])), rows[i].path);
    }

    // The rows, the writer pages from the top, the way back from each and
    // the thread page.
    EXPECT_EQ(links_in(dom, page_dir), rows.size() + (dir.empty() ? pages.size() : 2));

    // THREAD.HTM: the same rows, each under the head of its thread, the
    // threads in the order of their first row, the rows of each in
    // listing order.
    std::vector<std::pair<std::string, std::vector<std::string>>> want, got;
    std::vector<size_t> counts;  // as each thread's head gives it
    for (const Listed& row : rows) {
      std::string subject = subject_of(row.title);
      auto it = std::find_if(want.begin(), want.end(), [&](auto& t) { return t.first == subject; });
      if (it == want.end()) it = want.insert(want.end(), {subject, {}});
      it->second.push_back(row.title);
    }
    std::string threads = dump_dom(page_dir / "THREAD.HTM");
    std::regex thread_tr("<tr( class=\"thread\")?>(.*?)</tr>");
    for (auto it = std::sregex_iterator(threads.begin(), threads.end(), thread_tr);
         it != std::sregex_iterator(); ++it) {
      std::string cells = (*it)[2];
      if ((*it)[1].matched) {
        std::smatch head;
        ASSERT_TRUE(
            std::regex_search(cells, head, std::regex("<th colspan=\"3\">(.*) \\((\\d+)\\)</th>")))
            << cells;
        got.push_back({text_of(head[1]), {}});
        counts.push_back(std::stoul(head[2]));
      } else if (cells.find("<th>") == std::string::npos) {
        ASSERT_FALSE(got.empty()) << "a row before the first thread";
        got.back().second.push_back(cells_of(cells).at(1));
      }
    }
    EXPECT_EQ(got, want);
    for (size_t i = 0; i < got.size() && i < counts.size(); ++i) {
      EXPECT_EQ(counts[i], got[i].second.size()) << got[i].first;
    }
    EXPECT_EQ(links_in(threads, page_dir), rows.size() + (dir.empty() ? 1 : 2));
  }
  // The title as the board showed it.
  EXPECT_EQ(listed.back().title, "AT&T <b> さん [ 会 ]");
}

}  // namespace
}  // namespace vantelle::test

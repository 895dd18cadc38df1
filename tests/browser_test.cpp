// A library page written under -u, opened in a real browser (headless
// Chromium): the browser must show the post's Japanese title, writer and
// body as text. Skipped where no Chromium is installed, unless
// VANTELLE_NEED_BROWSER is set (as in CI).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/browser.h"
#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {
namespace {

namespace fs = std::filesystem;

TEST(BrowserView, Utf8LibraryPageShowsItsJapaneseText) {
  const std::string chromium = find_chromium();
  VANTELLE_NEED_CHROMIUM(chromium);
  std::string log = join({sjis("<hr><b>雪の日</b>　投稿者：<b>森野みどり</b>"),
                          sjis("<font>投稿日：12月24日(木)15時30分45秒</font><p>"),
                          sjis("<blockquote>今日は寒いですね。<br>ｱｲｳ①<p>"), "</blockquote>"});
  RunResult r = run_binary({"-u", "-l", "a.log"}, {{"a.log", log}});
  ASSERT_EQ(r.status, 0);
  ASSERT_TRUE(r.files.contains("C2415304.HTM"));

  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("vantelle-page-" + std::to_string(rd()));
  fs::create_directories(dir);
  fs::path page = dir / "C2415304.HTM";
  std::ofstream(page, std::ios::binary) << r.files["C2415304.HTM"];
  std::string dom = run_chromium(chromium, "--dump-dom", page, dir / "profile");
  fs::remove_all(dir);

  ASSERT_NE(dom.find("<title>C2415304</title>"), std::string::npos) << dom;
  for (const char* text : {"雪の日", "投稿者：", "森野みどり", "今日は寒いですね。", "ｱｲｳ①"}) {
    EXPECT_NE(dom.find(text), std::string::npos) << text << " not shown in\n" << dom;
  }
  EXPECT_EQ(dom.find("\xEF\xBF\xBD"), std::string::npos) << "replacement characters in\n" << dom;
}

}  // namespace
}  // namespace vantelle::test

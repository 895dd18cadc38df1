// Pages for today's readers (-r) in a real browser (headless Chromium): the
// document it builds holds the post's title, writer, date and body, and on
// its screenshot the title, which the board wrote in a colour made for its
// own background, stands out from the page. Skipped where no Chromium is
// installed, unless VANTELLE_NEED_BROWSER is set (as in CI).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/browser.h"
#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {
namespace {

namespace fs = std::filesystem;

// The browser's output for the page at `page`, with a profile of the
// page's directory.
std::string chromium(const std::string& flags, const fs::path& page) {
  static const std::string path = find_chromium();
  return run_chromium(path, flags, page, page.parent_path() / "profile");
}

// A directory of its own for the pages a test opens.
struct PageDir {
  PageDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("vantelle-reader-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~PageDir() { fs::remove_all(path); }
  fs::path put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
    return path / name;
  }
  fs::path path;
};

// The pixels of an 8-bit RGB or RGBA PNG without interlace, as RGB.
struct Image {
  size_t width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

uint32_t be32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
         static_cast<unsigned char>(s[at + 3]);
}

int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

bool decode_png(const std::string& png, Image* image) {
  if (png.size() < 33 || png.compare(1, 3, "PNG") != 0) return false;
  image->width = be32(png, 16);
  image->height = be32(png, 20);
  int type = static_cast<unsigned char>(png[25]);
  if (png[24] != 8 || (type != 2 && type != 6) || png[28] != 0) return false;
  size_t channels = type == 2 ? 3 : 4, stride = image->width * channels;
  std::string idat;
  for (size_t at = 8; at + 8 <= png.size();) {
    uint32_t size = be32(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) idat += png.substr(at + 8, size);
    at += 12 + size;
  }
  std::vector<unsigned char> raw((stride + 1) * image->height);
  uLongf raw_size = raw.size();
  if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) !=
          Z_OK ||
      raw_size != raw.size()) {
    return false;
  }
  std::vector<unsigned char> pixels(stride * image->height);
  for (size_t y = 0; y < image->height; ++y) {
    int filter = raw[y * (stride + 1)];
    for (size_t x = 0; x < stride; ++x) {
      int a = x >= channels ? pixels[y * stride + x - channels] : 0;
      int b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      int c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      int v = raw[y * (stride + 1) + 1 + x];
      int add[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
      if (filter > 4) return false;
      pixels[y * stride + x] = static_cast<unsigned char>(v + add[filter]);
    }
  }
  for (size_t i = 0; i < image->width * image->height; ++i) {
    image->rgb.insert(image->rgb.end(), &pixels[i * channels], &pixels[i * channels + 3]);
  }
  return true;
}

Image screenshot(const PageDir& dir, const std::string& page_bytes, const std::string& name) {
  fs::path page = dir.put(name + ".HTM", page_bytes);
  fs::path png = dir.path / (name + ".png");
  chromium("--hide-scrollbars --window-size=640,480 --screenshot=" + shell_quote(png.string()),
           page);
  Image image;
  EXPECT_TRUE(decode_png(read_file(png), &image)) << "no screenshot of " << name;
  return image;
}

#define NEED_CHROMIUM() VANTELLE_NEED_CHROMIUM(find_chromium())

TEST(ReaderBrowser, PageShowsTitleWriterDateAndBody) {
  NEED_CHROMIUM();
  std::string log =
      join({sjis("<hr><font size=+1><b>雪の日</b></font>　投稿者：<b>森野みどり</b>"),
            sjis("<font>投稿日：12月24日(木)15時30分45秒</font><p>"),
            sjis("<blockquote>今日は寒いですね。<br>明日は晴れ<p>"), "</blockquote>"});
  for (const char* utf8 : {"", "-u"}) {
    std::vector<std::string> args = {"-r", "a.log"};
    if (*utf8) args.insert(args.begin(), utf8);
    RunResult r = run_binary(args, {{"a.log", log}});
    ASSERT_EQ(r.status, 0);
    PageDir dir;
    std::string dom = chromium("--dump-dom", dir.put("C2415304.HTM", r.files["C2415304.HTM"]));
    EXPECT_NE(dom.find("<title>雪の日 - 森野みどり</title>"), std::string::npos) << dom;
    for (const char* text :
         {"森野みどり", "投稿日：12月24日(木)15時30分45秒", "今日は寒いですね。", "明日は晴れ"}) {
      EXPECT_NE(dom.find(text), std::string::npos) << utf8 << ": " << text << " not in\n" << dom;
    }
  }
}

// The board wrote its title in a pale colour for its dark background
// image: on the page the title's pixels must differ from the background,
// which is what the same page shows where the title is blank.
TEST(ReaderBrowser, TitleStandsOutFromThePage) {
  NEED_CHROMIUM();
  auto page_of = [](const std::string& title) {
    std::string log =
        join({"<hr><div><font color=\"#ffffee\" size=+2><b>" + title + "</b></font></div>",
              sjis("投稿者：<b>森野</b><font>投稿日：12月24日(木)15時30分45秒</font><p>"),
              "<blockquote>body</blockquote>"});
    RunResult r = run_binary({"-r", "a.log"}, {{"a.log", log}});
    EXPECT_EQ(r.status, 0);
    return r.files["C2415304.HTM"];
  };
  PageDir dir;
  Image shown = screenshot(dir, page_of("SNOW DAY"), "shown");
  Image blank = screenshot(dir, page_of("&nbsp;"), "blank");
  ASSERT_EQ(shown.rgb.size(), blank.rgb.size());
  size_t differing = 0, standing_out = 0;
  for (size_t i = 0; i < shown.rgb.size(); i += 3) {
    int distance = 0;
    for (size_t c = 0; c < 3; ++c) distance += std::abs(shown.rgb[i + c] - blank.rgb[i + c]);
    differing += distance > 0;
    standing_out += distance > 200;
  }
  EXPECT_GT(differing, 0u) << "the title is nowhere on the page";
  EXPECT_GT(standing_out, 50u) << "the title's pixels are too close to the background ("
                               << differing << " pixels differ at all)";
}

}  // namespace
}  // namespace vantelle::test

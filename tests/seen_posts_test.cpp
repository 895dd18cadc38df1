// A post's digest is the digest of its lines, each followed by an LF, however
// they come: line by line, many at a time from a run of lines, in a post
// that fits the scratch buffer or in one that fills it many times over.
#include "cutting/seen_posts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelle {
namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Posts of a few lines, one that ends a byte short of the buffer, one just
// past it, one of many buffers, and one whose single line is larger than it.
std::vector<std::vector<std::string>> posts() {
  const size_t buffer = PostLines::kScratchSize;
  return {
      {"<hr>"},
      {"<hr>", "", "title", "", "body<br>"},
      {"<hr>", std::string(buffer - 7, 'a')},
      {"<hr>", std::string(buffer - 6, 'a')},
      {"<hr>", std::string(buffer - 5, 'a'), "after"},
      std::vector<std::string>(5000, std::string(100, 'x')),
      {"<hr>", std::string(3 * buffer + 11, 'y'), "z"},
  };
}

TEST(PostLinesTest, DigestIsThatOfTheLinesEachWithAnLf) {
  for (const std::vector<std::string>& post : posts()) {
    PostLines lines;
    lines.start(post[0]);
    for (size_t i = 1; i < post.size(); ++i) lines.add(post[i]);
    std::string all = joined(post);
    EXPECT_EQ(lines.digest(), digest_of(all.data(), all.size())) << all.size() << " bytes";
  }
}

TEST(PostLinesTest, LinesTakenManyAtATimeGiveTheSameDigest) {
  for (const std::vector<std::string>& post : posts()) {
    // The lines one after the other, with room after the last for the
    // pieces that a short line is copied in.
    std::string bytes = joined(post) + std::string(FastLines::kShortLine, '\0');
    PostLines lines;
    lines.start(post[0]);
    {
      FastLines fast(lines);
      const char* line = bytes.data() + post[0].size() + 1;
      for (size_t i = 1; i < post.size(); ++i) {
        fast.add(line, post[i].size(), bytes.data() + bytes.size());
        line += post[i].size() + 1;
      }
    }
    std::string all = joined(post);
    EXPECT_EQ(lines.digest(), digest_of(all.data(), all.size())) << all.size() << " bytes";
  }
}

TEST(PostLinesTest, ANewPostStartsAfresh) {
  const std::string big(2 * PostLines::kScratchSize, 'q');
  for (const std::string& second : {std::string("one"), big}) {
    PostLines lines;
    lines.start(big);
    lines.digest();
    lines.start("<hr>");
    lines.add(second);
    std::string all = "<hr>\n" + second + "\n";
    EXPECT_EQ(lines.digest(), digest_of(all.data(), all.size())) << all.size() << " bytes";
  }
}

}  // namespace
}  // namespace vantelle

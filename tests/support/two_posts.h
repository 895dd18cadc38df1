// A small log of two dated posts after a line of junk, and what its cut
// lists: the fixture of the failure tests.
#pragma once

#include <string>

#include "support/cut_case.h"
#include "support/sjis.h"

namespace vantelle::test {

inline const std::string kPost1 = sjis(
    "<hr><b>一</b>　投稿者：<b>森野</b>\r\n<font>投稿日：12月24日(木)15時30分45秒</font><p>\r\n"
    "本文一\r\n");
inline const std::string kPost2 = sjis(
    "<hr><b>二</b>　投稿者：<b>川端</b>\r\n<font>投稿日：12月25日(金)08時00分00秒</font><p>\r\n"
    "本文二\r\n");
inline const std::string kLog = "before\r\n" + kPost1 + kPost2;

// The console listing lines of the two post files.
inline std::string listing1() {
  return listing("C2415304.TXT", sjis("森野"), sjis("一"));
}
inline std::string listing2() {
  return listing("C2508000.TXT", sjis("川端"), sjis("二"));
}

}  // namespace vantelle::test

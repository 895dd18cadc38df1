// Test fixtures are written as UTF-8 in the test sources and turned into the
// Shift-JIS (code page 932) bytes that boards write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantelle::test {

// The CP932 bytes of a UTF-8 text; aborts on a text that has none.
std::string sjis(std::string_view utf8);

// `text` converted from the encoding `from` to `to` (iconv names), or
// nothing when some byte of it does not convert.
std::optional<std::string> recode(std::string_view text, const char* from, const char* to);

}  // namespace vantelle::test

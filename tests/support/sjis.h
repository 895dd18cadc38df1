// Test fixtures are written as UTF-8 in the test sources and turned into the
// Shift-JIS (code page 932) bytes that boards write.
#pragma once

#include <string>
#include <string_view>

namespace vantelle::test {

// The CP932 bytes of a UTF-8 text; aborts on a text that has none.
std::string sjis(std::string_view utf8);

}  // namespace vantelle::test

// UTF-8 to CP932 at the speed of a table: ASCII is copied as it stands and
// every other character of the Basic Multilingual Plane is looked up in a
// table made once, from the host's converter. Whatever the table cannot
// answer (bytes that do not decode, characters beyond the plane or without
// a CP932 form) goes to the host's converter, so the result is always the
// host converter's own.
#pragma once

#include <memory>

#include "platform/text_codec.h"

namespace vantelle {

// `slow` converts UTF-8 to CP932; the result converts the same text to the
// same bytes, faster. `slow` itself is returned when its ASCII is not ASCII.
std::unique_ptr<TextConverter> utf8_table_converter(std::unique_ptr<TextConverter> slow);

}  // namespace vantelle

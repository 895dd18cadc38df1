// The header parser: reads title, writer, mail and date out of a collected
// header, names and creates the post's file and writes its listing lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "cutting/run_state.h"

namespace vantelle {

// Parses st.post.post_buf. Returns 1, or 0 when a post file was named but could
// not be created.
int parse_post_header(RunState& st);

// The decimal value of `text` when every byte is an ASCII digit, else 0
// (also for an empty text).
int32_t parse_decimal(std::string_view text);

}  // namespace vantelle

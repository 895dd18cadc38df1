// The fast path of the cutting loop: body lines taken straight from the
// reader's block and written in one pass, for the posts where nothing but
// the text writer's conversion happens to them.
#pragma once

#include <string_view>

#include "cutting/run_state.h"

namespace vantelle {

// True when the body lines that follow can be written by write_body_lines:
// no header is being collected, comments are not cut, and library pages
// (if on) end their lines in CR LF.
bool body_lines_writable(const RunState& st);

// Writes the body lines at the start of `bytes` exactly as reading each one
// as a logical line and handling it in the cutting loop would (converted,
// ended by CR LF), as long as body_lines_writable(st) holds. It stops at the
// first line that begins with "<hr>" or may not end inside `bytes`, and
// writes nothing of that line. Returns the bytes used, which end where a
// line begins.
size_t write_body_lines(RunState& st, std::string_view bytes);

}  // namespace vantelle

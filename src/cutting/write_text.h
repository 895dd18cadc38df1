// The single path by which text reaches the post files and JUNK.TXT.
#pragma once

#include <string_view>

#include "cutting/run_state.h"

namespace vantelle {

// Writes `text` to the current post file, or to JUNK.TXT when there is none
// or the current line is a comment separator (with -c), then the line end
// of `mode`. With CONVERT, "&" entities are decoded and a "<" tag ends a
// comment diversion and, in library mode, "<p>" switches to CR LF line ends.
void write_text(RunState& st, std::string_view text, WriteMode mode, ConvertMode convert);

// True when the body lines that follow can be written by write_body_lines:
// no header is being collected, comments are not cut, and library pages
// (if on) end their lines in CR LF.
bool body_lines_writable(const RunState& st);

// Writes the body lines at the start of `bytes` exactly as reading each one
// as a logical line and handling it in the cutting loop would (converted,
// ended by CR LF), as long as body_lines_writable(st) holds. It stops at the
// first line that begins with "<hr>" or may not end inside `bytes`, and
// writes nothing of that line. Returns the bytes used, which end where a
// line begins. Without SSE2 it leaves every line to the general path.
size_t write_body_lines(RunState& st, std::string_view bytes);

// True when -c is on and the current line begins with the comment separator.
bool line_is_comment_separator(const RunState& st);

}  // namespace vantelle

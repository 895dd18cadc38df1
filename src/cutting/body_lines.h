// The way most bytes of a log go: body lines taken from the reader many at
// a time and written straight into the post file's buffer, for the posts
// where nothing but their conversion happens to them.
#pragma once

#include "cutting/run_state.h"
#include "io/line_reader.h"

namespace vantelle {

// True when the body lines that follow can be written by write_body_lines:
// no header is being collected, comments are not cut, and library pages
// (if on) end their lines in CR LF.
bool body_lines_writable(const RunState& st);

// Writes the body lines that end within the reader's bytes in memory
// exactly as handling each one in the cutting loop would (converted, ended
// by CR LF), up to a line that begins with "<hr>" and up to a line that may
// not end there, which it leaves to be read. Returns the bytes of the lines
// it took.
size_t write_body_lines(RunState& st, LineReader& reader);

}  // namespace vantelle

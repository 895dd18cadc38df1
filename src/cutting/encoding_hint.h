// The report of an input file from which no post could be cut.
#pragma once

#include <string_view>

#include "cutting/run_state.h"

namespace vantelle {

enum class NoPostHint { kPlain, kUtf8, kEucJp };

// The hint for a file read as Shift-JIS that begins with `sample` (the
// whole file when `whole`): kUtf8 when it holds more UTF-8 characters of
// three or four bytes than bytes that break UTF-8 (a damaged UTF-8 file),
// kEucJp when its bytes above 0x7F all form EUC-JP characters.
NoPostHint no_post_hint(std::string_view sample, bool whole);

// Reports st.in_path as holding no post, with that hint when the file was
// read as Shift-JIS.
void report_no_post(RunState& st);

}  // namespace vantelle

// The single path by which text reaches the post files and JUNK.TXT.
#pragma once

#include <string_view>

#include "cutting/run_state.h"

namespace vantelle {

// Writes `text` to the current post file, or to JUNK.TXT when there is none
// or the current line is a comment separator (with -c), then the line end
// of `mode`. With CONVERT, "&" entities are decoded (in text mode only),
// and the cut acts on the tags the text holds: the first one ends a comment
// diversion (what comes before it goes to JUNK.TXT, the tag and the rest to
// the post file given back), and in library mode "<p>" switches the post to
// CR LF line ends, this line's included.
void write_text(RunState& st, std::string_view text, WriteMode mode, ConvertMode convert);

}  // namespace vantelle

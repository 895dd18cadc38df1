// The comment cut (-c): the comments of a post, from a separator line to the
// next separator line, go to JUNK.TXT instead of the post file. While they
// are diverted the post file is held back here; the next separator line or
// the next tag written with conversion gives it back, and the end of the
// post closes it. Separator lines themselves go to JUNK.TXT up to their
// first tag.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "io/out_stream.h"

namespace vantelle {

class CommentCut {
 public:
  std::unique_ptr<OutStream> hold_file;  // the post file held back, or none

  // Takes the next input line: notes whether it is a separator line (never
  // without -c).
  void start_line(bool cut_on, std::string_view line);
  bool separator_line() const { return separator_line_; }

  // A separator line: holds `out_file` back, or gives back the one held.
  void toggle(std::unique_ptr<OutStream>& out_file);
  // A tag ends the diversion: gives the held file back to `out_file`. True
  // when a file was held.
  bool give_back(std::unique_ptr<OutStream>& out_file);

  // Where text goes now: JUNK.TXT on a separator line, else the post file
  // when there is one, else JUNK.TXT.
  OutStream* stream(OutStream* out_file, OutStream* junk_file) const {
    return separator_line_ || !out_file ? junk_file : out_file;
  }

  // Runs `write` with the separator line's routing off: what a line
  // completes (a header) is written as before any separator line.
  template <typename Write>
  void outside_line(Write write) {
    bool separator = separator_line_;
    separator_line_ = false;
    write();
    separator_line_ = separator;
  }

 private:
  bool separator_line_ = false;
};

}  // namespace vantelle

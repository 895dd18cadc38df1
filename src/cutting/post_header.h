// The header parser: reads title, writer, mail and date out of a collected
// header, and the cut points of a library page, as a value; it writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace vantelle {

// What one post's header gives.
struct PostHeader {
  std::string title_str, name_str, mail_str;
  char month = '\0';     // the month code; NUL when no date was read
  std::string temp_str;  // day and time; cut to seven bytes when they name a file
  // The date names a post file, whose base name is month and temp_str.
  bool names_file = false;
  // Cut points in the header for library pages; npos for none.
  size_t body_ptr = std::string::npos;
  size_t comment_ptr = std::string::npos;
  bool pre_flag = true;  // library page body lines end in CR LF, else "<br>"

  // The base name of the post's file, when the date names one.
  std::string base_name() const { return month + temp_str; }
};

// Reads the header `post_buf`. `is_separator` tells the host's path
// separators: a month code that is one names no file.
PostHeader parse_post_header(std::string_view post_buf,
                             const std::function<bool(char)>& is_separator);

// The debug lines of a header's fields (-_).
void print_header_debug(Host& host, const PostHeader& header);

// The decimal value of `text` when every byte is an ASCII digit, else 0
// (also for an empty text).
int32_t parse_decimal(std::string_view text);

}  // namespace vantelle

#include "cutting/post_header.h"

#include <algorithm>

#include "cutting/board_words.h"
#include "messages/messages.h"

namespace vantelle {

namespace {

constexpr size_t kNone = std::string_view::npos;

// The byte at `pos`, or NUL past the end: the date picks below sit at fixed
// distances from a match and may run past the end of the header.
char byte_at(std::string_view text, size_t pos) {
  return pos < text.size() ? text[pos] : '\0';
}

// Copies from `start` up to the next `stop` byte (or the end) into `out` and
// returns the position where copying stopped.
size_t copy_until(std::string_view text, size_t start, char stop, std::string& out) {
  size_t end = std::min(text.find(stop, start), text.size());
  out.assign(text.substr(start, end - start));
  return end;
}

// The title follows the first "<b>". Returns the cursor, or kNone.
size_t read_title(std::string_view buf, PostHeader& h) {
  size_t at = buf.find("<b>");
  if (at == kNone) return kNone;
  return copy_until(buf, at + 3, '<', h.title_str);
}

// The writer's name follows the next "<b>", past one tag (the mail link)
// that may stand directly after it. Returns the cursor, or kNone.
size_t read_name(std::string_view buf, size_t cursor, PostHeader& h) {
  size_t at = buf.find("<b>", cursor);
  if (at == kNone) return kNone;
  at += 3;
  if (byte_at(buf, at) == '<') at = std::min(buf.find('>', at), buf.size() - 1) + 1;
  return copy_until(buf, at, '<', h.name_str);
}

size_t find_either(std::string_view text, std::string_view a, std::string_view b, size_t from) {
  size_t at = text.find(a, from);
  return at != kNone ? at : text.find(b, from);
}

// body_ptr: after the "</b>" that closes the name, its blanks and one more
// tag; comment_ptr: after the first "<p>" from there.
void find_cut_points(std::string_view buf, size_t cursor, PostHeader& h) {
  size_t body = find_either(buf, "</b>", "</B>", cursor);
  if (body == kNone) return;
  body += 4;
  while (byte_at(buf, body) == ' ') ++body;
  if (byte_at(buf, body) == '<') {
    body = buf.find('>', body);
    if (body == kNone) return;
    ++body;
  }
  h.body_ptr = body;
  size_t comment = find_either(buf, "<p>", "<P>", body);
  if (comment != kNone) h.comment_ptr = comment + 3;
}

// A month digit pair: "0n" gives n, "1n" gives n + 0x11 ('A' for 10), any
// other tens byte gives no month. Returns how far the day digits start.
size_t month_code(char tens, char units, char* month) {
  if (tens == '0') {
    *month = units;
  } else if (tens == '1') {
    *month = static_cast<char>(static_cast<unsigned char>(units) + 0x11);
  } else {
    *month = '\0';
    return 1;
  }
  return 2;
}

// A date as read: the month code and the day and time after it.
struct Date {
  char month = '\0';
  std::string temp_str;
};

// temp_str ends at its first NUL.
void end_at_nul(std::string& temp_str) {
  temp_str.resize(std::min(temp_str.find('\0'), temp_str.size()));
}

// The date from the value attribute: month digits 7 bytes after "value",
// then eight bytes of day and time.
Date read_value_date(std::string_view buf, size_t value) {
  Date date;
  size_t v = value + 7;
  size_t start = v + month_code(byte_at(buf, v), byte_at(buf, v + 1), &date.month);
  for (size_t i = 0; i < 8; ++i) date.temp_str.push_back(byte_at(buf, start + i));
  end_at_nul(date.temp_str);
  return date;
}

// The date written as MM月DD日(W)hh時mm分ss秒, picked at fixed distances
// from "月" (deliberate: the board writes these fields at fixed widths).
Date read_japanese_date(std::string_view buf, size_t cursor) {
  Date date;
  if (buf.find(kSecondKanji, cursor) == kNone) return date;
  size_t m = buf.find(kMonthKanji, cursor);
  if (m == kNone) return date;
  char tens = m >= 2 ? buf[m - 2] : '\0';
  size_t p = m + month_code(tens, byte_at(buf, m - 1), &date.month);
  for (size_t offset : {0, 1, 8, 9, 12, 13, 16, 17})
    date.temp_str.push_back(byte_at(buf, p + offset));
  end_at_nul(date.temp_str);
  return date;
}

// True when `date` names a post file. A month code that is a path
// separator would put the file elsewhere: it names none.
bool names_file(const Date& date, const std::function<bool(char)>& is_separator) {
  return date.month != '\0' && !is_separator(date.month) && parse_decimal(date.temp_str) != 0;
}

// The date from the value attribute after the name, else from the date
// written out. A "value" that names no file (a word in a first body line
// that shares the header's last line, say) gives way to a date written out.
Date read_date(std::string_view buf, size_t cursor, const std::function<bool(char)>& is_separator) {
  size_t value = buf.find("value", cursor);
  if (value == kNone) return read_japanese_date(buf, cursor);
  Date date = read_value_date(buf, value);
  if (names_file(date, is_separator)) return date;
  Date written = read_japanese_date(buf, cursor);
  return names_file(written, is_separator) ? written : date;
}

}  // namespace

int32_t parse_decimal(std::string_view text) {
  if (text.empty()) return 0;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int32_t>(value);
}

PostHeader parse_post_header(std::string_view post_buf,
                             const std::function<bool(char)>& is_separator) {
  PostHeader h;
  Date date;
  size_t cursor = read_title(post_buf, h);
  if (cursor != kNone) cursor = read_name(post_buf, cursor, h);
  if (cursor != kNone) {
    find_cut_points(post_buf, cursor, h);
    date = read_date(post_buf, cursor, is_separator);
  }
  size_t mail = post_buf.find("mailto:");
  if (mail != kNone) copy_until(post_buf, mail + 7, '"', h.mail_str);
  if (post_buf.find("pre") == kNone && post_buf.find("PRE") == kNone) h.pre_flag = false;

  h.names_file = names_file(date, is_separator);
  // The file name keeps seven of the eight bytes read.
  if (h.names_file && date.temp_str.size() > 7) date.temp_str.resize(7);
  h.month = date.month;
  h.temp_str = std::move(date.temp_str);
  return h;
}

void print_header_debug(Host& host, const PostHeader& header) {
  host.print({kDebugTitle, log_text(header.title_str), "\n", kDebugName, log_text(header.name_str),
              "\n", kDebugMonth, log_text(std::string_view(&header.month, 1)), "\n", kDebugTemp,
              log_text(header.temp_str), "\n", kDebugMail, log_text(header.mail_str), "\n", "\n"});
}

}  // namespace vantelle

#include "cutting/post_header.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// "<b>" or "<B>", whichever comes first from `from`: one walk over the
// '<'s, which stops at the first, where two searches would each run to the
// end of a header that holds only one of the two.
size_t find_bold(std::string_view buf, size_t from) {
  for (size_t at = buf.find('<', from); at != kNone; at = buf.find('<', at + 1)) {
    if (buf.size() - at >= 3 && (buf[at + 1] | 0x20) == 'b' && buf[at + 2] == '>') return at;
  }
  return kNone;
}

// The tags that close a title or a name.
constexpr std::string_view kFieldEnds[] = {"</b>", "</B>", "</a>", "</A>"};

bool closes_field(std::string_view buf, size_t at) {
  std::string_view rest = buf.substr(std::min(at, buf.size()));
  return std::ranges::any_of(kFieldEnds,
                             [&](std::string_view end) { return rest.starts_with(end); });
}

// The first tag that closes a field from `from` on the same header line,
// or kNone. A closing tag past the next "<b>" is the next field's: a field
// whose own closing tag is missing or mangled keeps its old copy, and the
// name after it is still found.
size_t find_field_end(std::string_view buf, size_t from) {
  size_t limit = std::min(buf.find_first_of("\r\n", from), find_bold(buf, from));
  std::string_view span = buf.substr(0, std::min(limit, buf.size()));
  size_t end = kNone;
  for (std::string_view tag : kFieldEnds) end = std::min(end, span.find(tag, from));
  return end;
}

// Copies a title or a name from `start` up to the next '<' and returns
// where the copy ended. When that '<' opens markup inside the field (a
// font, a <small>) and the field's closing tag stands on the same line,
// the copy goes on to that closing tag with each tag on the way left out.
size_t copy_field(std::string_view buf, size_t start, std::string& out) {
  size_t at = copy_until(buf, start, '<', out);
  if (at == buf.size() || closes_field(buf, at)) return at;
  size_t end = find_field_end(buf, at);
  if (end == kNone) return at;
  while (at < end) {
    if (buf[at] != '<') {
      out.push_back(buf[at++]);
      continue;
    }
    size_t tag_end = buf.find('>', at);
    at = tag_end < end ? tag_end + 1 : end;
  }
  return end;
}

// The title follows the first "<b>". Returns the cursor, or kNone.
size_t read_title(std::string_view buf, PostHeader& h) {
  size_t at = find_bold(buf, 0);
  if (at == kNone) return kNone;
  return copy_field(buf, at + 3, h.title_str);
}

// The writer's name follows the next "<b>", past one tag (the mail link)
// that may stand directly after it; a closing tag there is an empty name.
// Returns the cursor, or kNone.
size_t read_name(std::string_view buf, size_t cursor, PostHeader& h) {
  size_t at = find_bold(buf, cursor);
  if (at == kNone) return kNone;
  at += 3;
  if (closes_field(buf, at)) return at;
  if (byte_at(buf, at) == '<') at = std::min(buf.find('>', at), buf.size() - 1) + 1;
  return copy_field(buf, at, h.name_str);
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

// True when `count` ASCII digits stand at `at`.
bool digits_at(std::string_view buf, size_t at, size_t count) {
  if (at > buf.size() || buf.size() - at < count) return false;
  return std::ranges::all_of(buf.substr(at, count), [](char c) { return c >= '0' && c <= '9'; });
}

bool word_at(std::string_view buf, size_t at, std::string_view word) {
  return at <= buf.size() && buf.substr(at).starts_with(word);
}

// Past a weekday in parentheses at `at`, single-byte or full-width, of at
// most a few bytes; `at` itself when none stands there.
size_t skip_weekday(std::string_view buf, size_t at) {
  constexpr size_t kMaxWeekday = 8;
  constexpr std::pair<std::string_view, std::string_view> kParens[] = {
      {"(", ")"}, {kWideOpenParen, kWideCloseParen}};
  for (auto [open, close] : kParens) {
    if (!word_at(buf, at, open)) continue;
    size_t inside = at + open.size();
    size_t end = buf.substr(inside, kMaxWeekday + close.size()).find(close, 1);
    if (end != kNone) return inside + end + close.size();
  }
  return at;
}

// The date with a year, YYYY/MM/DD(W)hh時mm分ss秒, when its year begins
// at `at`: the month digits give the month code as in the value form, the
// day and time make temp_str.
std::optional<Date> read_dated_at(std::string_view buf, size_t at) {
  if (!digits_at(buf, at, 4) || !word_at(buf, at + 4, "/") || !digits_at(buf, at + 5, 2) ||
      !word_at(buf, at + 7, "/") || !digits_at(buf, at + 8, 2)) {
    return std::nullopt;
  }
  size_t time = skip_weekday(buf, at + 10);
  if (!digits_at(buf, time, 2) || !word_at(buf, time + 2, kHourKanji) ||
      !digits_at(buf, time + 4, 2) || !word_at(buf, time + 6, kMinuteKanji) ||
      !digits_at(buf, time + 8, 2) || !word_at(buf, time + 10, kSecondKanji)) {
    return std::nullopt;
  }
  Date date;
  month_code(buf[at + 5], buf[at + 6], &date.month);
  for (size_t field : {at + 8, time, time + 4, time + 8}) date.temp_str += buf.substr(field, 2);
  return date;
}

// The first date with a year after the cursor, or none.
Date read_dated(std::string_view buf, size_t cursor) {
  for (size_t slash = buf.find('/', cursor); slash != kNone; slash = buf.find('/', slash + 1)) {
    if (slash < cursor + 4) continue;
    if (std::optional<Date> date = read_dated_at(buf, slash - 4)) return *date;
  }
  return {};
}

// The date written out: MM月DD日(W)hh時mm分ss秒, or, where that names no
// file (no "月", or the "月" of a Monday), one with a year.
Date read_written_date(std::string_view buf, size_t cursor,
                       const std::function<bool(char)>& is_separator) {
  Date date = read_japanese_date(buf, cursor);
  if (names_file(date, is_separator)) return date;
  Date dated = read_dated(buf, cursor);
  return names_file(dated, is_separator) ? dated : date;
}

// The date from the value attribute after the name, else from the date
// written out. A "value" that names no file (a word in a first body line
// that shares the header's last line, say) gives way to a date written out.
Date read_date(std::string_view buf, size_t cursor, const std::function<bool(char)>& is_separator) {
  size_t value = buf.find("value", cursor);
  if (value == kNone) return read_written_date(buf, cursor, is_separator);
  Date date = read_value_date(buf, value);
  if (names_file(date, is_separator)) return date;
  Date written = read_written_date(buf, cursor, is_separator);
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

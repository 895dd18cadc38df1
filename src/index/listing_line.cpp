#include "index/listing_line.h"

#include "text/cp932.h"

namespace vantelle {

namespace {

// " さん [ " between the writer and the title: written in Shift-JIS, read
// back once the line is UTF-8. The line ends in " ]".
constexpr std::string_view kSanOpenCp932 = " \x82\xb3\x82\xf1 [ ";
constexpr std::string_view kSanOpenUtf8 = " \xE3\x81\x95\xE3\x82\x93 [ ";
constexpr std::string_view kClose = " ]";
constexpr std::string_view kPathEnd = " : ";
// The width of the path field.
constexpr size_t kPathWidth = 20;

// The length of the whole, valid UTF-8 character that begins `rest`; 0
// for a byte that begins none and for a character the end cuts off.
size_t whole_utf8_length(std::string_view rest) {
  size_t length = char_length(TextEncoding::kUtf8, rest);
  return length <= rest.size() ? length : 0;
}

// Appends `text` with each byte that starts no valid UTF-8 sequence made
// U+FFFD.
void append_valid_utf8(std::string_view text, std::string& out) {
  for (size_t i = 0; i < text.size();) {
    size_t length = whole_utf8_length(text.substr(i));
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
}

ListingLine foreign_line(std::string_view line, bool utf8, ListingText& text) {
  ListingLine read;
  read.text = text.utf8(line, utf8);
  return read;
}

}  // namespace

std::string_view listing_padding(std::string_view path) {
  static constexpr char kBlanks[] = "                    ";
  static_assert(sizeof(kBlanks) - 1 == kPathWidth);
  return std::string_view(kBlanks, path.size() >= kPathWidth ? 0 : kPathWidth - path.size());
}

void write_listing_line(OutStream& lst, std::string_view path, std::string_view name,
                        std::string_view title) {
  for (std::string_view part :
       {listing_padding(path), path, kPathEnd, name, kSanOpenCp932, title, kClose}) {
    lst.write(part);
  }
  lst.write("\r\n");
}

std::string ListingText::utf8(std::string_view text, bool is_utf8) {
  std::string converted, out;
  if (is_utf8) {
    append_valid_utf8(text, out);
    return out;
  }
  if (cp932_ && convert_by_table(text, out)) return out;
  if (cp932_) {
    cp932_->convert(text, converted);
  } else {
    converted = text;
  }
  append_valid_utf8(converted, out);
  return out;
}

void ListingText::build_table() {
  table_.assign(256 + 65536, 0);
  // A code goes into the table only when the converter makes one valid
  // UTF-8 text of at most three bytes of it: anything else (a byte kept as
  // it is, a code CP932 leaves unassigned) keeps taking the converter.
  auto learn = [&](std::string_view code, size_t index) {
    std::string got;
    cp932_->convert(code, got);
    std::string valid;
    append_valid_utf8(got, valid);
    if (got.empty() || got.size() > 3 || valid != got) return;
    uint32_t entry = static_cast<uint32_t>(got.size()) << 24;
    for (size_t i = 0; i < got.size(); ++i) {
      entry |= static_cast<uint32_t>(static_cast<unsigned char>(got[i])) << (16 - 8 * i);
    }
    table_[index] = entry;
  };
  for (int b = 0x80; b < 0x100; ++b) {
    if (is_sjis_lead(static_cast<unsigned char>(b))) {
      for (int t = 0x40; t < 0x100; ++t) {
        if (!is_sjis_trail(static_cast<unsigned char>(t))) continue;
        const char pair[] = {static_cast<char>(b), static_cast<char>(t)};
        learn(std::string_view(pair, 2), 256 + static_cast<size_t>(b) * 256 + t);
      }
    } else {
      const char single = static_cast<char>(b);
      learn(std::string_view(&single, 1), static_cast<size_t>(b));
    }
  }
}

bool ListingText::convert_by_table(std::string_view text, std::string& out) {
  if (table_.empty()) build_table();
  size_t start = out.size();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (p[i] < 0x80) {
      // ASCII goes through the converter unchanged: copy the run.
      size_t run = i;
      while (run < text.size() && p[run] < 0x80) ++run;
      out.append(text.substr(i, run - i));
      i = run;
      continue;
    }
    bool pair = is_sjis_lead(p[i]) && i + 1 < text.size();
    uint32_t entry = pair                 ? table_[256 + p[i] * 256 + p[i + 1]]
                     : is_sjis_lead(p[i]) ? 0
                                          : table_[p[i]];
    if (entry == 0) {
      out.resize(start);
      return false;
    }
    for (uint32_t n = 0; n < entry >> 24; ++n)
      out.push_back(static_cast<char>(entry >> (16 - 8 * n)));
    i += pair ? 2 : 1;
  }
  return true;
}

std::string ListingText::utf8(std::string_view line) {
  return utf8(line, is_utf8_listing(line));
}

bool is_utf8_text(std::string_view text) {
  bool multi = false;
  for (size_t i = 0; i < text.size();) {
    size_t length = whole_utf8_length(text.substr(i));
    if (length == 0) return false;
    multi |= length > 1;
    i += length;
  }
  return multi;
}

bool is_utf8_listing(std::string_view line) {
  size_t valid = 0, stray = 0;
  for (size_t i = 0; i < line.size();) {
    if (static_cast<unsigned char>(line[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length = whole_utf8_length(line.substr(i));
    if (length == 0) {
      stray += static_cast<unsigned char>(line[i]) >= 0x80;
      ++i;
    } else {
      valid += length > 1;
      i += length;
    }
  }
  if (stray == 0) return valid > 0;
  bool utf8_marker = line.find(kSanOpenUtf8) != std::string_view::npos;
  bool cp932_marker = line.find(kSanOpenCp932) != std::string_view::npos;
  if (utf8_marker != cp932_marker) return utf8_marker;
  return valid > stray;
}

ListingLine read_listing_line(std::string_view line, ListingText& text) {
  return read_listing_line(line, text, is_utf8_listing(line));
}

ListingLine read_listing_line(std::string_view line, ListingText& text, bool utf8) {
  // The path is right-aligned with blanks and holds none itself.
  size_t start = line.find_first_not_of(' ');
  size_t stop = start == std::string_view::npos ? start : line.find(' ', start);
  if (stop == std::string_view::npos || line.substr(stop, kPathEnd.size()) != kPathEnd) {
    return foreign_line(line, utf8, text);
  }
  std::string rest = text.utf8(line.substr(stop + kPathEnd.size()), utf8);
  size_t san = rest.find(kSanOpenUtf8);
  size_t title = san == std::string::npos ? san : san + kSanOpenUtf8.size();
  if (san == std::string::npos || !rest.ends_with(kClose) || rest.size() - kClose.size() < title) {
    return foreign_line(line, utf8, text);
  }
  ListingLine read;
  read.parsed = true;
  read.utf8 = utf8;
  read.path = line.substr(start, stop - start);
  read.name = rest.substr(0, san);
  read.title = rest.substr(title, rest.size() - kClose.size() - title);
  return read;
}

}  // namespace vantelle

/*
 * Turns CP932 text into another codeset through iconv, piece by piece. Opening a converter also
 * works out, once, the replacement text for that codeset. Each call to convert joins the byte held
 * from the call before with the new text, holds back a split lead byte unless the text is final,
 * and passes the rest to a loop that replaces whatever iconv rejects.
 */
#include "platform/cp932_converter.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>

#include "platform/iconv_loop.h"
#include "text/cp932.h"

namespace vantelle {

namespace {

iconv_t as_iconv(void* cd) {
  return static_cast<iconv_t>(cd);
}

// The replacement character in `codeset`: U+FFFD, or '?' without one.
std::string replacement_for(const char* codeset) {
  iconv_t cd = iconv_open(codeset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  char in_buf[] = "\xEF\xBF\xBD";
  char out_buf[16];
  char* in = in_buf;
  size_t in_left = 3;
  char* out = out_buf;
  size_t out_left = sizeof(out_buf);
  size_t r = iconv(cd, &in, &in_left, &out, &out_left);
  iconv_close(cd);
  // A codeset that cannot express U+FFFD either fails the call or yields no bytes; both fall back
  // to '?'.
  if (r == static_cast<size_t>(-1) || out == out_buf) return "?";
  return std::string(out_buf, out);
}

// The codeset name in upper case without '-' and '_'.
std::string squeezed(std::string_view codeset) {
  // "Shift_JIS" and "shift-jis" both become "SHIFTJIS", the spelling that the table in
  // passes_through uses.
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_') name.push_back(static_cast<char>(std::toupper(c)));
  }
  return name;
}

}  // namespace

bool Cp932Converter::passes_through(std::string_view codeset) {
  static const char* const kRaw[] = {"ANSIX3.41968", "ASCII",  "USASCII", "646",
                                     "SHIFTJIS",     "SJIS",   "CP932",   "WINDOWS31J",
                                     "MSKANJI",      "IBM943", "PCK"};
  std::string name = squeezed(codeset);
  // An empty name, from an unknown codeset, also passes through.
  return name.empty() || std::any_of(std::begin(kRaw), std::end(kRaw),
                                     [&](const char* raw) { return name == raw; });
}

std::unique_ptr<Cp932Converter> Cp932Converter::open(const char* codeset) {
  iconv_t cd = iconv_open(codeset, "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::unique_ptr<Cp932Converter>(new Cp932Converter(cd, replacement_for(codeset)));
}

Cp932Converter::~Cp932Converter() {
  iconv_close(as_iconv(cd_));
}

void Cp932Converter::convert(std::string_view text, bool final, std::string& out) {
  std::string joined;
  if (!pending_.empty()) {
    joined.reserve(pending_.size() + text.size());
    joined.append(pending_).append(text);
    pending_.clear();
    text = joined;
  }
  if (!final) {
    // Walk the characters to see whether the last byte starts one.
    size_t i = 0;
    while (i < text.size()) i += is_sjis_lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    // The walk oversteps the end only when the last byte is a lead: for 41 83, i goes 1, then 3,
    // past size 2, so 83 is held.
    if (i > text.size()) {
      char lead = text.back();
      text.remove_suffix(1);
      pending_.assign(1, lead);
    }
  }
  convert_complete(text, out);
}

void Cp932Converter::convert_complete(std::string_view text, std::string& out) {
  size_t written = out.size();
  while (!text.empty()) {
    text.remove_prefix(iconv_into(as_iconv(cd_), text, out, &written));
    if (text.empty()) break;
    // A byte or pair that does not convert: replace it and go on.
    out.resize(written);
    // The resize before this drops any room beyond `written`, so the replacement follows the
    // converted bytes directly.
    out += replacement_;
    written = out.size();
    // Skipping a whole pair keeps its trail from being read as a character; after a lead without a
    // valid trail, the next byte is still converted.
    bool pair = text.size() >= 2 && is_sjis_lead(static_cast<unsigned char>(text[0])) &&
                is_sjis_trail(static_cast<unsigned char>(text[1]));
    text.remove_prefix(pair ? 2 : 1);
  }
  out.resize(written);
}

}  // namespace vantelle

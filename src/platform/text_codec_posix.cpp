// Conversions with iconv; detection with uchardet.
#include <iconv.h>
#include <uchardet/uchardet.h>

#include <algorithm>
#include <string>

#include "platform/iconv_loop.h"
#include "platform/text_codec.h"

namespace vantelle {

namespace {

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// EUC-JP as the Windows family writes it (NEC and IBM extensions, as in
// CP932) where iconv has it, plain EUC-JP otherwise. ISO-2022-JP is read
// through its EUC-JP form (its escape sequences undone by the reader): no
// conversion of its own, since iconv would have to keep its shift state
// from one piece of text to the next.
iconv_t open_iconv(const char* to, TextEncoding from) {
  switch (from) {
    case TextEncoding::kUtf8:
      return iconv_open(to, "UTF-8");
    case TextEncoding::kEucJp: {
      iconv_t cd = iconv_open(to, "EUC-JP-MS");
      return cd != kNoIconv ? cd : iconv_open(to, "EUC-JP");
    }
    case TextEncoding::kUtf16Le:
      return iconv_open(to, "UTF-16LE");
    case TextEncoding::kUtf16Be:
      return iconv_open(to, "UTF-16BE");
    case TextEncoding::kIso2022Jp:
      return kNoIconv;
    case TextEncoding::kCp932:
      break;
  }
  return iconv_open(to, "CP932");
}

const char* iconv_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kEucJp:
      return "EUC-JP-MS";
    case TextEncoding::kUtf16Le:
      return "UTF-16LE";
    case TextEncoding::kUtf16Be:
      return "UTF-16BE";
    case TextEncoding::kIso2022Jp:
      return nullptr;
    case TextEncoding::kCp932:
      break;
  }
  return "CP932";
}

class IconvConverter : public TextConverter {
 public:
  IconvConverter(TextEncoding from, iconv_t cd, iconv_t decode)
      : from_(from), cd_(cd), decode_(decode) {}
  ~IconvConverter() override {
    iconv_close(cd_);
    iconv_close(decode_);
  }

  void convert(std::string_view text, std::string& out) override {
    size_t written = out.size();
    // glibc's iconv decodes all it is given before a failure shows, so the
    // text goes in pieces: small ones while failures are dense, larger
    // again as the text converts cleanly.
    size_t piece = kLargePiece;
    while (!text.empty()) {
      std::string_view part = text.substr(0, piece);
      if (part.size() < text.size()) {
        size_t whole = whole_chars_size(from_, part);
        if (whole > 0) part = part.substr(0, whole);
      }
      size_t done = convert_part(part, out, written);
      if (done == part.size()) {
        piece = std::min(piece * 2, kLargePiece);
        text.remove_prefix(done);
        continue;
      }
      std::string reference;
      size_t skip = convert_failed(text.substr(done), reference);
      out.resize(written);
      out += reference;
      written = out.size();
      text.remove_prefix(done + skip);
      piece = kSmallPiece;
    }
    out.resize(written);
  }

 private:
  static constexpr size_t kLargePiece = 64 * 1024;
  static constexpr size_t kSmallPiece = 64;

  // Converts `part` into `out` after its first `written` bytes until a
  // character does not convert; returns the bytes of `part` taken.
  size_t convert_part(std::string_view part, std::string& out, size_t& written) {
    size_t taken = iconv_into(cd_, part, out, &written);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return taken;
  }

  // The character at the start of `rest` did not convert: a reference when
  // it decodes, else its first byte (UTF-16: unit) as it is. Returns the
  // bytes taken.
  size_t convert_failed(std::string_view rest, std::string& out) {
    size_t n = char_length(from_, rest);
    unsigned long code = 0;
    if (n > 0 && n <= rest.size() && decode(rest.substr(0, n), &code)) {
      out += "&#" + std::to_string(code) + ";";
      return n;
    }
    size_t broken = broken_length(from_, rest);
    out.append(rest.substr(0, broken));
    return broken;
  }

  bool decode(std::string_view chars, unsigned long* code) {
    char* in = const_cast<char*>(chars.data());
    size_t in_left = chars.size();
    unsigned char buf[4];
    char* dst = reinterpret_cast<char*>(buf);
    size_t out_left = sizeof buf;
    iconv(decode_, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(decode_, &in, &in_left, &dst, &out_left);
    if (r == static_cast<size_t>(-1) || in_left != 0 || out_left != 0) return false;
    *code = 0;
    for (unsigned char b : buf) *code = *code << 8 | b;
    return true;
  }

  TextEncoding from_;
  iconv_t cd_;
  iconv_t decode_;  // from_ to UTF-32BE, for the code point of a reference
};

}  // namespace

std::unique_ptr<TextConverter> open_text_converter(TextEncoding from, TextEncoding to) {
  const char* to_name = iconv_name(to);
  if (!to_name) return nullptr;
  iconv_t cd = open_iconv(to_name, from);
  if (cd == kNoIconv) return nullptr;
  iconv_t decode = open_iconv("UTF-32BE", from);
  if (decode == kNoIconv) {
    iconv_close(cd);
    return nullptr;
  }
  return std::make_unique<IconvConverter>(from, cd, decode);
}

std::string guess_charset(std::string_view sample) {
  uchardet_t ud = uchardet_new();
  if (!ud) return {};
  std::string name;
  if (uchardet_handle_data(ud, sample.data(), sample.size()) == 0) {
    uchardet_data_end(ud);
    name = uchardet_get_charset(ud);
  }
  uchardet_delete(ud);
  return name;
}

}  // namespace vantelle

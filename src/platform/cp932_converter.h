// Converts the tool's Shift-JIS (code page 932) console text to the
// character set of the user's locale, with iconv. Text may arrive in pieces
// that split a double-byte character; the split byte waits for the next one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vantelle {

class Cp932Converter {
 public:
  // A converter to `codeset`, or null when the host cannot convert to it.
  static std::unique_ptr<Cp932Converter> open(const char* codeset);
  ~Cp932Converter();
  Cp932Converter(const Cp932Converter&) = delete;
  Cp932Converter& operator=(const Cp932Converter&) = delete;

  // Appends the conversion of `text` to `out`. A sequence that does not
  // convert becomes U+FFFD (or '?' where the codeset has none). Unless
  // `final`, a lead byte at the end of `text` is held for the next call.
  void convert(std::string_view text, bool final, std::string& out);

  // True when console text for `codeset` goes out unchanged: plain ASCII
  // (the C and POSIX locales) or a Shift-JIS codeset.
  static bool passes_through(std::string_view codeset);

 private:
  Cp932Converter(void* cd, std::string replacement)
      : cd_(cd), replacement_(std::move(replacement)) {}
  void convert_complete(std::string_view text, std::string& out);

  void* cd_;
  std::string replacement_;
  std::string pending_;
};

}  // namespace vantelle

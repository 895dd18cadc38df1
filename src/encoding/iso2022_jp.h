// ISO-2022-JP put into EUC-JP: the escape sequences that take up a
// character set are undone, and each character of a JIS set is written in
// its EUC-JP form (the same JIS code with the high bits set), so that the
// host's EUC-JP converter reads it. The shift state goes on from one piece
// of the text to the next.
#pragma once

#include <string>
#include <string_view>

#include "encoding/reencoded_file.h"

namespace vantelle {

class Iso2022JpToEucJp : public StreamStep {
 public:
  // An escape sequence or a character cut off at a piece's end waits for
  // the next piece; at the finish it goes out as it is.
  void feed(std::string_view piece, std::string& out) override;
  void finish(std::string& out) override;

 private:
  enum class Set { kAscii, kJisX0208, kKatakana, kJisX0212 };

  // Takes the escape sequence at the start of `text`; returns its length,
  // 0 when it is none this reader knows, or text.size() + 1 when `text`
  // ends inside one that might be.
  size_t take_escape(std::string_view text);
  // Puts a byte of a single-byte set (or one that is no character) in
  // EUC-JP, and a character of a double-byte set.
  void put_char(unsigned char c, std::string& out);
  void put_pair(unsigned char first, unsigned char second, std::string& out);

  Set set_ = Set::kAscii;
  bool shifted_out_ = false;  // SO: half-width katakana until SI
  std::string held_;          // an escape sequence or a double-byte character cut off
};

}  // namespace vantelle

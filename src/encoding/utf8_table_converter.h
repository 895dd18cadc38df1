// UTF-8 to CP932 at the speed of a table: ASCII is copied as it stands and
// every other character of the Basic Multilingual Plane is looked up in a
// table filled from the host's converter, a row of 64 characters at a time
// when one of them is first met. Whatever the table cannot answer (bytes
// that do not decode, characters beyond the plane or without a CP932 form)
// goes to the host's converter, so the result is always the host
// converter's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace vantelle {

// Per character: kAsk when the host converter must answer, else the CP932
// bytes in the order they are written (the first in the low byte) and a
// zero high byte for a single one. The index of a character is made of its
// bytes with their marks taken off: the lead byte's low four bits, then six
// bits of each continuation byte in a byte of their own (for three bytes),
// so that a few shifts find it; kTwoByte more for two bytes. A row is the
// characters that share all but the last byte, 64 entries side by side,
// filled on first use. Only the rows in use take memory. The converters of
// a run share one.
class Utf8Table {
 public:
  static constexpr uint16_t kAsk = 0;
  static constexpr size_t kTwoByte = size_t{1} << 20;
  static constexpr size_t kRow = 64;

  Utf8Table();
  ~Utf8Table();
  Utf8Table(const Utf8Table&) = delete;
  Utf8Table& operator=(const Utf8Table&) = delete;

  // The index of a character of three bytes whose bits, marks taken off,
  // are `lead` (4), `second` and `third` (6 each); of two bytes, `lead` (5)
  // and `second` (6).
  static size_t three_byte_index(size_t lead, size_t second, size_t third) {
    return lead << 16 | second << 8 | third;
  }
  static size_t two_byte_index(size_t lead, size_t second) {
    return kTwoByte + (lead << 6 | second);
  }

  // Filling a row changes the entries where they are.
  const uint16_t* entries() const { return entries_; }
  bool filled(size_t index) const { return filled_[index / kRow]; }
  // Asks `slow` for the entries of the row of `index`.
  void fill_row(size_t index, TextConverter& slow);

 private:
  static constexpr size_t kSize = kTwoByte + 0x800;
  uint16_t* entries_;  // kSize of them, zero until written
  bool filled_[kSize / kRow] = {};
};

class Utf8TableConverter : public TextConverter {
 public:
  // `slow` converts UTF-8 to CP932 and keeps ASCII as it is.
  Utf8TableConverter(std::unique_ptr<TextConverter> slow, Utf8Table& table);

  // Converts the characters at the start of `text` that the table answers
  // into `out`, which has room for text.size() bytes (no such character is
  // longer in CP932), and stops before the first one it does not answer.
  // Returns the bytes of `text` taken; *written gets the bytes written.
  size_t convert_known(std::string_view text, char* out, size_t* written);
  // Appends the host's conversion of the bytes at the start of `text` up to
  // the next ASCII byte (which always begins a character of its own) to
  // `out`. Returns the bytes of `text` taken.
  size_t convert_unknown(std::string_view text, std::string& out);

  void convert(std::string_view text, std::string& out) override;

 private:
  // convert_known with the groups of the widest path (kWide) or of words.
  template <bool kWide>
  size_t convert_known_on(std::string_view text, char* out, size_t* written);
  size_t convert_known_avx2(std::string_view text, char* out, size_t* written);
  size_t convert_one(const unsigned char* p, size_t left, char* out, size_t* w);
  static size_t convert_group(const uint16_t* table, const unsigned char* p, char* out);

  std::unique_ptr<TextConverter> slow_;
  Utf8Table& table_;
};

// `*slow` converts UTF-8 to CP932; the result converts the same text to the
// same bytes, faster, through the run's table, and owns `*slow`. Null (and
// `*slow` left as it is) when its ASCII is not ASCII.
std::unique_ptr<Utf8TableConverter> utf8_table_converter(std::unique_ptr<TextConverter>* slow);

}  // namespace vantelle

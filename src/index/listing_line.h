// The lines of LST.TXT, both ways: the cut writes each line as
// "%20s : %s さん [ %s ]" (path, writer, title), in Shift-JIS or, for files
// cut with -u, in UTF-8; the index reads them back into their parts, where a
// line may also be torn or come from elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/out_stream.h"
#include "platform/text_codec.h"

namespace vantelle {

// The listing, in the current directory.
inline constexpr char kListingName[] = "LST.TXT";

// Writes the listing line of the post file at `path` and its CR LF to `lst`
// in Shift-JIS (which the stream of a -u run converts). The path is
// right-aligned in a field of 20 columns and never cut.
void write_listing_line(OutStream& lst, std::string_view path, std::string_view name,
                        std::string_view title);

// The blanks that right-align `path` in the listing's path field: none
// when it is as wide or wider. The console shows the path in the same field.
std::string_view listing_padding(std::string_view path);

// Makes UTF-8 text of listing text: UTF-8 as it is, Shift-JIS converted.
// What is not UTF-8 after that (bytes that do not decode) becomes U+FFFD,
// so that a page holds nothing a browser would have to guess at.
class ListingText {
 public:
  ListingText() : cp932_(open_text_converter(TextEncoding::kCp932, TextEncoding::kUtf8)) {}

  // `text`, which is UTF-8 when `utf8`, else Shift-JIS, as UTF-8. In
  // UTF-8 text, bytes that did not convert when it was written show as
  // U+FFFD.
  std::string utf8(std::string_view text, bool is_utf8);
  // The same for a whole line, whose encoding is told from its bytes
  // (is_utf8_listing).
  std::string utf8(std::string_view line);

 private:
  // Converts through a table of the converter's answers, character by
  // character: an index converts a few texts for each of up to millions of
  // rows, and one call of the host's converter per text costs more than the
  // rest of the row. False (and `out` unchanged) at a byte the table does
  // not know, which the converter then takes, for the same result.
  bool convert_by_table(std::string_view text, std::string& out);
  void build_table();

  std::unique_ptr<TextConverter> cp932_;  // null where the host has none
  // The UTF-8 form of each single byte (index b) and double-byte code (256 +
  // lead * 256 + trail): its length in the top byte, its bytes below; 0 for
  // one that takes the converter.
  std::vector<uint32_t> table_;
};

struct ListingLine {
  // False for a line that does not have the listing form: it is kept whole,
  // in UTF-8, in `text`, and the other fields are empty.
  bool parsed = false;
  bool utf8 = false;        // the line is UTF-8 (written under -u), else Shift-JIS
  std::string path;         // the post file's path as listed, its bytes unchanged
  std::string name, title;  // UTF-8
  std::string text;
};

// Splits `line` (without its line end). A name or title may itself hold
// " さん [ " or " ]": the name ends at the first " さん [ ", and the title
// runs from there to the " ]" that ends the line, since titles hold such
// text far more often than names do.
ListingLine read_listing_line(std::string_view line, ListingText& text);
// The same for a line whose encoding is known (is_utf8_listing).
ListingLine read_listing_line(std::string_view line, ListingText& text, bool utf8);

// True when `text` is valid UTF-8 and holds at least one multi-byte
// character. Shift-JIS text of a whole line is valid UTF-8 only by rare
// chance.
bool is_utf8_text(std::string_view text);

// True when the listing line `line` was written under -u. A -u line keeps
// the bytes of its title or name that did not convert, so a line that is
// not valid UTF-8 may still be one: it is when it holds the " さん [ "
// marker in UTF-8 and not in Shift-JIS (the converted marker is whole in
// every -u line and in no Shift-JIS one), or, with neither marker or both,
// when its valid multi-byte characters outnumber the bytes that begin none.
bool is_utf8_listing(std::string_view line);

}  // namespace vantelle

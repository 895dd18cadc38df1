// The board's markup in a text that the cut writes: "&" entities, decoded
// in text mode, and "<" tags, which pass through but matter to the cut (a
// tag ends a comment diversion, "<p>" switches a library page to CR LF line
// ends). One walk, from mark to mark (the bytes '&', '<', ';' and '>', the
// only ones that begin or end markup), for headers and body lines alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "io/byte_scan.h"
#include "io/out_stream.h"
#include "text/ascii.h"

namespace vantelle {

// What a text held that the cut acts on.
struct TextSeen {
  static constexpr size_t kNoTag = static_cast<size_t>(-1);
  bool p_tag = false;  // a tag that is exactly "p" or "P"
  // The first tag, where the walk stopped before it (see ConvertRules);
  // kNoTag when it did not stop.
  size_t stopped_at = kNoTag;
};

struct ConvertRules {
  bool decode_entities = true;  // text mode; library pages keep entities as written
  bool stop_at_tag = false;     // stop before the first tag, writing nothing of it
  bool note_p_tags = false;     // tell whether a tag is "<p>"
};

// The most bytes a conversion writes for a text of `size` bytes: an entity
// or tag left open at the end gets its ';' or '>', and no decoded entity is
// longer than its name.
constexpr size_t converted_size_bound(size_t size) {
  return size + 1;
}

namespace convert_detail {

struct Entity {
  std::string_view name;
  std::string_view replacement;
};

// The entities that text mode decodes.
inline constexpr Entity kEntityTable[] = {
    {"quot", "\""},
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
};

// The bytes of a name of up to 4 bytes in one word, the first lowest, with
// 0x20 set in each: a letter and its capital give the same word, and no
// other byte gives that of a letter. No byte so made is zero, so the word
// tells the length too.
constexpr uint32_t folded_word(std::string_view name) {
  uint32_t word = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    word |= (static_cast<uint32_t>(static_cast<unsigned char>(name[i])) | 0x20) << (8 * i);
  }
  return word;
}

// Every known name is 1 to 4 lower-case letters, so that one word
// comparison for each decides it, and every replacement one byte, which
// is written without a test of its length.
constexpr bool entities_are_short() {
  for (const Entity& entity : kEntityTable) {
    if (entity.name.empty() || entity.name.size() > 4 || entity.replacement.size() != 1) {
      return false;
    }
    for (char c : entity.name) {
      if (c < 'a' || c > 'z') return false;
    }
  }
  return true;
}
static_assert(entities_are_short());

// The folded word of each known name, in the table's order.
struct EntityWords {
  uint32_t word[std::size(kEntityTable)];
};
constexpr EntityWords make_entity_words() {
  EntityWords words{};
  for (size_t i = 0; i < std::size(kEntityTable); ++i)
    words.word[i] = folded_word(kEntityTable[i].name);
  return words;
}
inline constexpr EntityWords kEntityWords = make_entity_words();

// The bytes an entity's name is made of: ASCII letters, digits and '#'.
struct NameBytes {
  bool is[256];
};
constexpr NameBytes make_name_bytes() {
  NameBytes t{};
  for (int c = 0; c < 256; ++c) {
    t.is[c] = is_ascii_alnum(static_cast<char>(c)) || c == '#';
  }
  return t;
}
inline constexpr NameBytes kNameBytes = make_name_bytes();

// Copies are made in pieces of this size, past their end into spare room,
// where the bytes after them may be read: most runs go in one copy that
// costs no call and no guess at their length.
inline constexpr size_t kPiece = 128;

// Copies the `size` bytes at `from` to `to`, which has kPiece bytes of room
// to spare after them; the bytes up to `readable` may be read.
VANTELLE_ALWAYS_INLINE char* copy_run(char* to, const char* from, size_t size,
                                      const char* readable) {
  if (static_cast<size_t>(readable - from) >= size + kPiece) {
    for (size_t i = 0; i < size; i += kPiece) copy_piece<kPiece>(to + i, from + i);
  } else if (size != 0) {
    std::memcpy(to, from, size);
  }
  return to + size;
}

}  // namespace convert_detail

// The replacement of a known entity name (letter case ignored), or null.
// When the four bytes from the name's start may be read (up to
// `readable`), whatever its length, they are taken in one load.
inline const std::string_view* entity_replacement(std::string_view name,
                                                  const char* readable = nullptr) {
  if (name.empty() || name.size() > 4) return nullptr;
  uint32_t word;
  if (readable && readable - name.data() >= 4) {
    static constexpr uint32_t kKeep[4] = {0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
    std::memcpy(&word, name.data(), 4);
    word = (word | 0x20202020) & kKeep[name.size() - 1];
  } else {
    word = convert_detail::folded_word(name);
  }
  for (size_t i = 0; i < std::size(convert_detail::kEntityTable); ++i) {
    if (convert_detail::kEntityWords.word[i] == word) {
      return &convert_detail::kEntityTable[i].replacement;
    }
  }
  return nullptr;
}

// Room in an OutStream's buffer for a MarkupWriter to write into, taken a
// piece at a time (at least `chunk` bytes, for many texts one after the
// other) and handed back when the next is taken and at the end. Where the
// buffer cannot give it (a text too long for it, a failed stream, no
// stream) the bytes go through a scratch buffer and the stream's write.
class OutRoom {
 public:
  // Whether a text is handed to the stream only once it is whole, so that
  // a text the writer leaves unfinished can be dropped (a line that the
  // window cut off), or as it is written, so that a long text takes no
  // more memory than its longest run.
  enum class Texts { kWhole, kAsWritten };
  struct Span {
    char* kept;  // where the text being written now begins
    char* to;    // where writing goes on
    char* limit;
  };
  OutRoom(OutStream* stream, size_t chunk, Texts texts)
      : stream_(stream), chunk_(chunk), whole_texts_(texts == Texts::kWhole) {}

  // Hands back what was written up to `kept` (in the last room taken), or
  // up to `used` where texts go as they are written, and takes room for
  // `size` bytes after what was not handed back, which moves to its start.
  // The room grows at least twofold with the text it holds, so that a long
  // text is copied a bounded number of times.
  Span take(char* kept, char* used, size_t size);
  // Hands back what was written, up to `used`.
  void give_back(char* used);

 private:
  OutStream* stream_;
  size_t chunk_;
  bool whole_texts_;
  size_t last_want_ = 0;  // the least size of the next room
  static constexpr size_t kMaxGrownRoom = 256 * 1024;
  char* begin_ = nullptr;  // the last room taken
  bool in_scratch_ = false;
  std::string scratch_;
};

// Writes one text after another, converted, to an OutRoom, taking the
// text's marks in order (amp and lt for each '&' and '<', gt for each '>'),
// then end at the text's end. An entity is a '&', a name of ASCII letters,
// digits and '#' (at most 15 bytes) and a ';': a known name (at most four
// letters) decodes when `rules` says so, as it does at the very end of the
// text without its ';'; anything else, a '&' that begins no entity
// included, is written as it stands. A tag runs from its '<' to the next
// '>' (entities inside it stay as they are) and is written as it stands, a
// '>' added when the text ends first. The bytes between are written in
// runs as long as possible: only a decoded entity and the end break a run.
class MarkupWriter {
 public:
  // The bytes up to `readable` may be read, past the texts' ends too. Call
  // flush() when done.
  MarkupWriter(OutRoom& out, const ConvertRules& rules, const char* readable)
      : out_(out), rules_(rules), readable_(readable) {}

  // A new text starts at `text`.
  VANTELLE_ALWAYS_INLINE void begin(const char* text) {
    run_ = text;
    in_tag_ = false;
    name_end_ = nullptr;
    kept_ = to_;
  }

  // Only a name that may be known is looked at: the rest of what may follow
  // a '&' is written as it stands, entity or not.
  VANTELLE_ALWAYS_INLINE void amp(const char* q) {
    if (in_tag_ || !rules_.decode_entities) return;
    const char* name_end = q + 1;
    const char* look_end = readable_ - q > 6 ? q + 6 : readable_;
    while (name_end < look_end && is_name_byte(*name_end)) ++name_end;
    size_t size = static_cast<size_t>(name_end - q - 1);
    if (size == 0 || size > 4) return;
    if (name_end < readable_ && *name_end == ';') {
      put_entity(q, name_end);
      return;
    }
    // A known name decodes without its ';' where the text ends with it.
    amp_ = q;
    name_end_ = name_end;
  }
  VANTELLE_ALWAYS_INLINE void lt(const char* q) {
    if (in_tag_) return;
    if (rules_.stop_at_tag) {
      stopped_ = q;
      return;
    }
    mark_ = q;
    in_tag_ = true;
  }
  VANTELLE_ALWAYS_INLINE void gt(const char* q) {
    if (!in_tag_) return;
    note_tag(q);
    in_tag_ = false;
  }

  // The text ends at `text_end`: a known name there decodes, a tag left
  // open is closed, and `ending` (a line end, or nothing) follows.
  VANTELLE_ALWAYS_INLINE void end(const char* text_end, std::string_view ending) {
    if (name_end_ && name_end_ == text_end && put_entity(amp_, text_end)) run_ = text_end;
    if (in_tag_) note_tag(text_end);
    char* to = put_run(text_end, 1 + ending.size());
    *to = '>';
    to += in_tag_;
    // An empty view may point nowhere, which the copy may not be given.
    if (!ending.empty()) std::memcpy(to, ending.data(), ending.size());
    to_ = kept_ = to + ending.size();
  }

  // Hands the texts that ended to the stream; what was written of a text
  // that did not end is dropped.
  void flush() {
    out_.give_back(kept_);
    to_ = limit_ = kept_ = nullptr;
  }

  // The end of a text whose marks were not walked: it holds no '&', and
  // `open_tag` says whether it leaves a tag open.
  void end_plain(const char* text_end, bool open_tag, std::string_view ending) {
    in_tag_ = open_tag;
    end(text_end, ending);
  }
  // True when the walk must see every tag: to stop at the first, or to
  // tell a "<p>".
  bool notes_tags() const { return rules_.stop_at_tag || rules_.note_p_tags; }

  // Where the walk stopped before a tag, or null.
  const char* stopped() const { return stopped_; }
  bool p_tag() const { return p_tag_; }

 private:
  static bool is_name_byte(char c) {
    return convert_detail::kNameBytes.is[static_cast<unsigned char>(c)];
  }

  // The entity from `amp` to the ';' (or the text's end) at `close`,
  // written decoded when it is known; the run then goes on after `close`.
  // True then.
  VANTELLE_ALWAYS_INLINE bool put_entity(const char* amp, const char* close) {
    const std::string_view* replacement = entity_replacement(
        std::string_view(amp + 1, static_cast<size_t>(close - amp - 1)), readable_);
    if (!replacement) return false;
    char* to = put_run(amp, 1);
    *to = (*replacement)[0];
    to_ = to + 1;
    run_ = close + 1;
    return true;
  }

  // Writes the run from run_ to `end` and returns where it ends, with room
  // for `extra` bytes more there.
  VANTELLE_ALWAYS_INLINE char* put_run(const char* end, size_t extra) {
    size_t size = static_cast<size_t>(end - run_);
    if (static_cast<size_t>(limit_ - to_) < size + extra + convert_detail::kPiece) [[unlikely]] {
      size = make_room(size, extra);
    }
    return convert_detail::copy_run(to_, run_, size, readable_);
  }
  // Room at to_ for the run of `size` bytes and `extra` more. A long run
  // goes a piece at a time first, which the stream's buffer can take: a
  // text handed back as it is written then takes no more room than that.
  // Returns the bytes of the run left.
  size_t make_room(size_t size, size_t extra);
  static constexpr size_t kLongRun = 256 * 1024;

  // The tag from mark_ to the '>' (or the text's end) at `close`.
  void note_tag(const char* close) {
    if (rules_.note_p_tags && close - mark_ == 2 && ascii_fold(mark_[1]) == 'P') p_tag_ = true;
  }

  // Room for `size` bytes and a piece more at to_. The room's ends are
  // members of the writer, not of the OutRoom, whose calls the compiler
  // cannot see into: so they stay in registers.
  char* room(size_t size) {
    size_t want = size + convert_detail::kPiece;
    if (static_cast<size_t>(limit_ - to_) < want) {
      OutRoom::Span span = out_.take(kept_, to_, want);
      kept_ = span.kept;
      to_ = span.to;
      limit_ = span.limit;
    }
    return to_;
  }

  OutRoom& out_;
  const ConvertRules rules_;  // a copy: a byte written might alias the caller's
  const char* readable_;
  char* to_ = nullptr;  // the room: [to_, limit_)
  char* limit_ = nullptr;
  char* kept_ = nullptr;       // where the text being written began
  const char* run_ = nullptr;  // the first byte of the text not yet written
  bool in_tag_ = false;
  const char* mark_ = nullptr;      // the '<' that opened the tag
  const char* amp_ = nullptr;       // a '&' whose known name may end the text,
  const char* name_end_ = nullptr;  // at the end of that name
  const char* stopped_ = nullptr;
  bool p_tag_ = false;
};

// Feeds `writer` the marks of `text`, found by a search of the text, and
// ends it with `ending`; a stop before a tag ends it there, with nothing.
inline void write_marks(MarkupWriter& writer, std::string_view text, std::string_view ending) {
  const char* end = text.data() + text.size();
  writer.begin(text.data());
  if (!writer.notes_tags() && find_first_byte<'&'>(text.data(), end) == end) {
    // With no entity, and nothing asked of its tags, a text converts to
    // itself but for a tag it leaves open: one look from its end tells.
    const char* last = find_last_byte<'<', '>'>(text.data(), end);
    return writer.end_plain(end, last != end && *last == '<', ending);
  }
  for (const char* q = text.data();; ++q) {
    q = find_first_byte<'&', '<', '>'>(q, end);
    if (q == end) break;
    switch (*q) {
      case '&':
        writer.amp(q);
        break;
      case '<':
        writer.lt(q);
        if (writer.stopped()) return writer.end(q, {});
        break;
      default:
        writer.gt(q);
        break;
    }
  }
  writer.end(end, ending);
}

}  // namespace vantelle

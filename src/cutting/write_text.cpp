#include "cutting/write_text.h"

#include "cutting/entities.h"
#include "io/byte_scan.h"
#include "text/ascii.h"

namespace vantelle {

namespace {

void put(OutStream* stream, std::string_view bytes) {
  if (stream) stream->write(bytes);
}

// The position of the first `stop` byte at or after `from`, or kNone.
template <char Stop>
size_t find_from(std::string_view text, size_t from) {
  const char* end = text.data() + text.size();
  const char* at = find_first_byte<Stop>(text.data() + from, end);
  return at == end ? kNone : static_cast<size_t>(at - text.data());
}

// Writes `text` with its entities decoded (in text mode; library pages keep
// them as the board wrote them, so what it showed as text stays text). Tags,
// unknown entities and the text between them come out as they stand, so they
// are written in runs as long as possible; only a decoded entity, a switch
// of the stream and an entity or tag left open at the end break a run.
class ConvertWriter {
 public:
  ConvertWriter(RunState& st, std::string_view text, OutStream* stream, WriteMode* mode)
      : st_(st), text_(text), stream_(stream), mode_(mode) {}

  void write() {
    const char* begin = text_.data();
    const char* end = begin + text_.size();
    const char* p = begin;
    for (;;) {
      p = find_first_byte<'&', '<'>(p, end);
      if (p == end) break;
      size_t mark = static_cast<size_t>(p - begin);
      size_t next = *p == '&' ? entity(mark) : tag(mark);
      if (next == kNone) return;  // the text ended inside it
      p = begin + next;
    }
    flush(text_.size());
  }

  OutStream* stream() const { return stream_; }

 private:
  // Writes the run of text before `pos`.
  void flush(size_t pos) {
    if (pos > run_) put(stream_, text_.substr(run_, pos - run_));
    run_ = pos;
  }

  // The entity at `mark`; returns the position after its ';', or kNone when
  // the text ended before one (the rest is then written, with a ';').
  size_t entity(size_t mark) {
    size_t semi = find_from<';'>(text_, mark + 1);
    std::string_view name =
        text_.substr(mark + 1, (semi == kNone ? text_.size() : semi) - mark - 1);
    const std::string_view* replacement =
        (st_.opt_flags & OPT_LIBRARY) ? nullptr : entity_replacement(name);
    if (replacement) {
      flush(mark);
      put(stream_, *replacement);
      run_ = semi == kNone ? text_.size() : semi + 1;
    }
    if (semi != kNone) return semi + 1;
    flush(text_.size());
    if (!replacement) put(stream_, ";");
    return kNone;
  }

  // The tag at `mark`; returns the position after its '>', or kNone when
  // the text ended before one (the rest is then written, with a '>').
  size_t tag(size_t mark) {
    size_t close = find_from<'>'>(text_, mark + 1);
    std::string_view name =
        text_.substr(mark + 1, (close == kNone ? text_.size() : close) - mark - 1);
    if ((st_.opt_flags & OPT_COMMENT_CUT) && st_.out.comment_cut.hold_file) {
      // Any tag ends a diversion: the tag goes to the restored post file.
      flush(mark);
      st_.out.comment_cut.give_back(st_.out.out_file);
      stream_ = st_.out.out_file.get();
    }
    if ((st_.opt_flags & OPT_LIBRARY) && fold_equal(name, "p")) {
      st_.post.pre_flag = true;
      *mode_ = WriteMode::CRLF;
    }
    if (close != kNone) return close + 1;
    flush(text_.size());
    put(stream_, ">");
    return kNone;
  }

  RunState& st_;
  std::string_view text_;
  OutStream* stream_;
  WriteMode* mode_;
  size_t run_ = 0;  // the start of the text not yet written
};

}  // namespace

void write_text(RunState& st, std::string_view text, WriteMode mode, ConvertMode convert) {
  OutStream* stream = st.out.comment_cut.stream(st.out.out_file.get(), st.out.junk_file.get());

  const char* end = text.data() + text.size();
  if (convert == NO_CONVERT) {
    put(stream, text);
  } else if (!(st.opt_flags & (OPT_LIBRARY | OPT_COMMENT_CUT)) &&
             find_first_byte<'&'>(text.data(), end) == end) {
    // No entity to decode, and tags do nothing here but close: the text
    // comes out as it stands, with a '>' for a tag it leaves open. A header
    // is written this way, without a search for each of its tags.
    put(stream, text);
    const char* last = find_last_byte<'<', '>'>(text.data(), end);
    if (last != end && *last == '<') put(stream, ">");
  } else {
    ConvertWriter writer(st, text, stream, &mode);
    writer.write();
    stream = writer.stream();
  }

  if (mode == WriteMode::CRLF) put(stream, "\r\n");
  if (mode == WriteMode::BR) put(stream, "<br>");
}

}  // namespace vantelle

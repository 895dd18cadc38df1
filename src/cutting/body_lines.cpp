#include "cutting/body_lines.h"

#include "cutting/entities.h"
#include "io/byte_scan.h"
#include "io/byte_text.h"

namespace vantelle {

namespace {

// Body lines straight from the reader's block: one pass over the bytes finds
// the line ends (CR, LF, "<br>" in any letter case; the LF of a CR LF is no
// line end) with the rules of LineReader and, within a line, its tags and
// entities with the rules of ConvertWriter. A line's decoded entities are
// noted and the line is written once its end is found, so a line that may
// not end in the block is left whole to the general path.
class BodyLineWriter {
 public:
  // With `decode` off (library pages) entities are written as they stand.
  BodyLineWriter(OutStream* out, std::string_view bytes, bool decode)
      : out_(out), begin_(bytes.data()), end_(bytes.data() + bytes.size()), decode_(decode) {}

  // Returns the bytes used.
  size_t write() {
    const char* line = begin_;
    if (!takes_line(line)) return 0;
    // Whole blocks that leave 3 bytes after them: a "<br>", a CR LF and
    // the start of the next line can be looked at without a test.
    ByteCursor<'\r', '\n', '>', '<', '&', ';'> stops(begin_,
                                                     static_cast<size_t>(end_ - begin_) - 3);
    while (const char* q = stops.next()) {
      int ending = step(q);
      if (ending == 0) continue;
      if (ending < 0) break;
      finish(line, q);
      line = q + ending;
      if (!takes_line(line)) break;
      stops.skip_to(line);
    }
    return static_cast<size_t>(line - begin_);
  }

 private:
  enum class State { kText, kTag, kEntity };
  // A decoded entity: the bytes [from, to) give way to `replacement`.
  struct Piece {
    const char* from;
    const char* to;
    const std::string_view* replacement;
  };
  static constexpr size_t kMaxPieces = 64;

  static bool is_b(char c) { return c == 'b' || c == 'B'; }
  static bool is_r(char c) { return c == 'r' || c == 'R'; }

  // True when a line that begins at `line` is one to write here: enough of
  // it is in the block to see that it does not begin with "<hr>".
  bool takes_line(const char* line) const {
    if (end_ - line < 4) return false;
    return line[0] != '<' || !fold_starts_with(std::string_view(line, 4), "<hr>");
  }

  // Handles the byte at `q`. Returns how many bytes the line end there
  // takes when `q` ends the line, -1 when the line cannot be written here,
  // else 0.
  int step(const char* q) {
    switch (*q) {
      case '\r':
        return q[1] == '\n' ? 2 : 1;
      case '\n':
        return 1;
      case '<':
        // A "<br>" ends the line, whatever it stands in.
        if (is_b(q[1]) && is_r(q[2]) && q[3] == '>') return 4;
        if (state_ == State::kText) {
          state_ = State::kTag;
          mark_ = q;
        }
        return 0;
      case '>':
        if (state_ == State::kTag) state_ = State::kText;
        return 0;
      case '&':
        if (state_ == State::kText) {
          state_ = State::kEntity;
          mark_ = q;
        }
        return 0;
      default:  // ';'
        if (state_ != State::kEntity) return 0;
        state_ = State::kText;
        if (const std::string_view* r = replacement(name_after(mark_, q))) {
          if (pieces_used_ == kMaxPieces) return -1;
          pieces_[pieces_used_++] = {mark_, q + 1, r};
        }
        return 0;
    }
  }

  const std::string_view* replacement(std::string_view name) const {
    return decode_ ? entity_replacement(name) : nullptr;
  }

  static std::string_view name_after(const char* mark, const char* end) {
    return std::string_view(mark + 1, static_cast<size_t>(end - mark - 1));
  }

  // Writes the line [line, end) and CR LF; the next line starts afresh.
  void finish(const char* line, const char* end) {
    if (state_ == State::kText && pieces_used_ == 0) {
      out_->write(std::string_view(line, static_cast<size_t>(end - line)), "\r\n");
    } else {
      finish_converted(line, end);
    }
  }

  // As finish, for a line with decoded entities or a tag or entity still
  // open at its end, which is closed as ConvertWriter closes it.
  void finish_converted(const char* line, const char* end) {
    const char* run = line;
    for (size_t i = 0; i < pieces_used_; ++i) {
      out_->write(std::string_view(run, static_cast<size_t>(pieces_[i].from - run)));
      out_->write(*pieces_[i].replacement);
      run = pieces_[i].to;
    }
    std::string_view close;  // what closes a tag or entity left open
    if (state_ == State::kEntity) {
      const std::string_view* r = replacement(name_after(mark_, end));
      if (r) {
        out_->write(std::string_view(run, static_cast<size_t>(mark_ - run)));
        run = end;
      }
      close = r ? *r : ";";
    } else if (state_ == State::kTag) {
      close = ">";
    }
    std::string_view text(run, static_cast<size_t>(end - run));
    if (close.empty()) {
      out_->write(text, "\r\n");
    } else {
      out_->write(text, close);
      out_->write("\r\n");
    }
    state_ = State::kText;
    pieces_used_ = 0;
  }

  OutStream* out_;
  const char* begin_;
  const char* end_;
  bool decode_;
  State state_ = State::kText;
  const char* mark_ = nullptr;  // the '<' or '&' that opened the tag or entity
  size_t pieces_used_ = 0;
  Piece pieces_[kMaxPieces];
};
}  // namespace

bool body_lines_writable(const RunState& st) {
  return st.block_bodies && st.post_buf.empty() && !(st.opt_flags & OPT_COMMENT_CUT) &&
         (!(st.opt_flags & OPT_LIBRARY) || st.pre_flag);
}

size_t write_body_lines(RunState& st, std::string_view bytes) {
  OutStream* out = st.out_file ? st.out_file.get() : st.junk_file.get();
  if (!out) return 0;
  return BodyLineWriter(out, bytes, /*decode=*/!(st.opt_flags & OPT_LIBRARY)).write();
}

}  // namespace vantelle

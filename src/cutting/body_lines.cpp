#include "cutting/body_lines.h"

#include "cutting/convert_text.h"
#include "cutting/cut_log.h"

namespace vantelle {

namespace {

// The room taken from the stream at a time: many lines.
constexpr size_t kChunk = 64 * 1024;

// Takes the reader's lines into the markup writer, each ended by CR LF,
// up to a line that begins with "<hr>" or that may not be one.
class BodyVisit {
 public:
  explicit BodyVisit(MarkupWriter& writer) : writer_(writer) {}

  VANTELLE_ALWAYS_INLINE bool begin(const char* line, const char* end) {
    if (end - line < 4 || line_detail::is_tag(line, "<hr>")) return false;
    writer_.begin(line);
    return true;
  }
  VANTELLE_ALWAYS_INLINE void amp(const char* q) { writer_.amp(q); }
  VANTELLE_ALWAYS_INLINE void lt(const char* q) { writer_.lt(q); }
  VANTELLE_ALWAYS_INLINE void gt(const char* q) { writer_.gt(q); }
  VANTELLE_ALWAYS_INLINE void end(const char* text_end) { writer_.end(text_end, "\r\n"); }

 private:
  MarkupWriter& writer_;
};

}  // namespace

bool body_lines_writable(const RunState& st) {
  return st.options.block_bodies && st.post.post_buf.empty() && !(st.opt_flags & OPT_COMMENT_CUT) &&
         (!(st.opt_flags & OPT_PAGES) || st.post.pre_flag);
}

size_t write_body_lines(RunState& st, LineReader& reader) {
  OutStream* out = st.out.out_file ? st.out.out_file.get() : st.out.junk_file.get();
  if (!out) return 0;
  ConvertRules rules;
  rules.decode_entities = !(st.opt_flags & OPT_PAGES);
  LineRun lines = reader.next_lines();
  OutRoom room(out, kChunk);
  MarkupWriter writer(room, rules, lines.readable_end());
  BodyVisit visit(writer);
  size_t taken = lines.each(visit);
  writer.flush();
  return taken;
}

}  // namespace vantelle

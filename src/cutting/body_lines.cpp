#include "cutting/body_lines.h"

#include <optional>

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
  // `lines`, when given, takes each line too, for the post's digest.
  BodyVisit(MarkupWriter& writer, FastLines* lines, const char* readable)
      : writer_(writer), lines_(lines), readable_(readable) {}

  VANTELLE_ALWAYS_INLINE bool begin(const char* line, const char* end) {
    if (end - line < 4 || line_detail::is_tag(line, "<hr>")) return false;
    writer_.begin(line);
    line_ = line;
    return true;
  }
  VANTELLE_ALWAYS_INLINE void amp(const char* q) { writer_.amp(q); }
  VANTELLE_ALWAYS_INLINE void lt(const char* q) { writer_.lt(q); }
  VANTELLE_ALWAYS_INLINE void gt(const char* q) { writer_.gt(q); }
  VANTELLE_ALWAYS_INLINE void end(const char* text_end) {
    writer_.end(text_end, "\r\n");
    if (lines_) lines_->add(line_, static_cast<size_t>(text_end - line_), readable_);
  }

 private:
  MarkupWriter& writer_;
  FastLines* lines_;
  const char* readable_;
  const char* line_ = nullptr;
};

}  // namespace

bool body_lines_writable(const RunState& st) {
  return st.options.block_bodies && st.post.post_buf.empty() && !(st.opt_flags & OPT_COMMENT_CUT) &&
         (!(st.opt_flags & OPT_PAGES) || st.post.pre_flag);
}

namespace {

// The loop, inlined whole into each build of it: the plain one and, where
// the processor has it, the one for AVX2.
VANTELLE_ALWAYS_INLINE size_t write_lines(RunState& st, LineReader& reader, OutStream* out) {
  ConvertRules rules;
  rules.decode_entities = !(st.opt_flags & OPT_PAGES);
  LineRun lines = reader.next_lines();
  // A line the window cuts off is left to the line-by-line path whole.
  OutRoom room(out, kChunk, OutRoom::Texts::kWhole);
  MarkupWriter writer(room, rules, lines.readable_end());
  std::optional<FastLines> digest;
  if (st.post.digest_as_cut) digest.emplace(st.post.lines);
  BodyVisit visit(writer, digest ? &*digest : nullptr, lines.readable_end());
  size_t taken = lines.each(visit);
  writer.flush();
  return taken;
}

#ifdef VANTELLE_AVX2
// Built for AVX2, the loop's copies move 32 bytes at a time, where the
// compiler makes 16-byte moves of them for the plain build.
__attribute__((target("avx2"))) size_t write_lines_avx2(RunState& st, LineReader& reader,
                                                        OutStream* out) {
  return write_lines(st, reader, out);
}
#endif

}  // namespace

size_t write_body_lines(RunState& st, LineReader& reader) {
  OutStream* out = st.out.out_file ? st.out.out_file.get() : st.out.junk_file.get();
  if (!out) return 0;
#ifdef VANTELLE_AVX2
  if (g_scan_path == ScanPath::kAvx2) return write_lines_avx2(st, reader, out);
#endif
  return write_lines(st, reader, out);
}

}  // namespace vantelle

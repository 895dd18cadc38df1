#include "cutting/write_text.h"

#include "cutting/convert_text.h"

namespace vantelle {

namespace {

// The bytes of a line end.
std::string_view line_end(WriteMode mode) {
  switch (mode) {
    case WriteMode::CRLF:
      return "\r\n";
    case WriteMode::BR:
      return "<br>";
    case WriteMode::NONE:
      break;
  }
  return {};
}

// Writes `text` converted to `stream`, and its line end unless the walk
// stopped before a tag: CR LF in place of `mode`'s after a "<p>" when
// `p_ends_in_crlf`. Returns where the walk stopped, or TextSeen::kNoTag,
// and whether it saw a "<p>".
TextSeen put_converted(OutStream* stream, std::string_view text, const ConvertRules& rules,
                       WriteMode mode, bool p_ends_in_crlf) {
  OutRoom room(stream, 0, OutRoom::Texts::kAsWritten);
  MarkupWriter writer(room, rules, text.data() + text.size());
  // The line end follows the walk: a "<p>" in the text may change it.
  write_marks(writer, text, {});
  writer.flush();
  TextSeen seen;
  seen.p_tag = writer.p_tag();
  if (writer.stopped()) {
    seen.stopped_at = static_cast<size_t>(writer.stopped() - text.data());
    return seen;
  }
  if (p_ends_in_crlf && seen.p_tag) mode = WriteMode::CRLF;
  if (stream) stream->write(line_end(mode));
  return seen;
}

}  // namespace

void write_text(RunState& st, std::string_view text, WriteMode mode, ConvertMode convert) {
  Outputs& out = st.out;
  OutStream* stream = out.comment_cut.stream(out.out_file.get(), out.junk_file.get());
  if (convert == NO_CONVERT) {
    if (stream) stream->write(text);
    if (stream) stream->write(line_end(mode));
    return;
  }
  const bool library = st.opt_flags & OPT_PAGES;
  ConvertRules rules;
  rules.decode_entities = !library;
  rules.note_p_tags = library;
  // While comments are diverted, the first tag gives the post file back:
  // the text before it goes where the line goes, the rest to the post file.
  rules.stop_at_tag = (st.opt_flags & OPT_COMMENT_CUT) && out.comment_cut.hold_file;
  TextSeen seen = put_converted(stream, text, rules, mode, library);
  if (seen.stopped_at != TextSeen::kNoTag) {
    out.comment_cut.give_back(out.out_file);
    rules.stop_at_tag = false;
    seen = put_converted(out.out_file.get(), text.substr(seen.stopped_at), rules, mode, library);
  }
  if (library && seen.p_tag) st.post.pre_flag = true;
}

}  // namespace vantelle

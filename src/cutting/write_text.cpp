#include "cutting/write_text.h"

#include "cutting/messages.h"
#include "platform/byte_text.h"

namespace vantelle {

namespace {

struct Entity {
  std::string_view name;
  std::string_view replacement;
};

constexpr Entity kEntityTable[] = {
    {"quot", "\""},
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
};

void put(OutStream* stream, std::string_view bytes) {
  if (stream) stream->write(bytes);
}

// Writes the entity whose name follows an '&': its replacement when known,
// else the name back as it stood, always with a ';'.
void put_entity(OutStream* stream, std::string_view name) {
  for (const Entity& entity : kEntityTable) {
    if (fold_equal(name, entity.name)) return put(stream, entity.replacement);
  }
  put(stream, "&");
  put(stream, name);
  put(stream, ";");
}

// The text from `start` to the next `stop` byte or the end, and the position
// after that byte (or the end).
std::string_view collect_until(std::string_view text, size_t start, char stop, size_t* next) {
  size_t end = text.find(stop, start);
  *next = end == std::string_view::npos ? text.size() : end + 1;
  return text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
}

}  // namespace

bool line_is_comment_separator(const RunState& st) {
  return (st.opt_flags & OPT_COMMENT_CUT) && fold_starts_with(st.line_buf, kCommentSeparator);
}

void write_text(RunState& st, std::string_view text, WriteMode mode, ConvertMode convert) {
  OutStream* stream = st.out_file ? st.out_file.get() : st.junk_file.get();
  if (line_is_comment_separator(st)) stream = st.junk_file.get();

  if (convert == NO_CONVERT) {
    put(stream, text);
  } else {
    size_t pos = 0;
    while (pos < text.size()) {
      size_t mark = text.find_first_of("&<", pos);
      if (mark == std::string_view::npos) {
        put(stream, text.substr(pos));
        break;
      }
      put(stream, text.substr(pos, mark - pos));
      if (text[mark] == '&') {
        put_entity(stream, collect_until(text, mark + 1, ';', &pos));
        continue;
      }
      std::string_view tag = collect_until(text, mark + 1, '>', &pos);
      if ((st.opt_flags & OPT_COMMENT_CUT) && st.hold_file) {
        // Any tag ends a diversion: the tag goes to the restored post file.
        st.out_file = std::move(st.hold_file);
        stream = st.out_file.get();
      }
      if ((st.opt_flags & OPT_LIBRARY) && fold_equal(tag, "p")) {
        st.pre_flag = true;
        mode = WriteMode::CRLF;
      }
      put(stream, "<");
      put(stream, tag);
      put(stream, ">");
    }
  }

  if (mode == WriteMode::CRLF) put(stream, "\r\n");
  if (mode == WriteMode::BR) put(stream, "<br>");
}

}  // namespace vantelle

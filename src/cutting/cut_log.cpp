#include "cutting/cut_log.h"

#include <new>

#include "cutting/board_words.h"
#include "cutting/body_lines.h"
#include "cutting/library_page.h"
#include "cutting/output_file.h"
#include "cutting/post_file.h"
#include "cutting/post_header.h"
#include "cutting/write_text.h"
#include "encoding/decoding_file.h"
#include "encoding/encoding_hint.h"
#include "io/line_reader.h"
#include "messages/messages.h"
#include "text/ascii.h"

namespace vantelle {

namespace {

// Closes `stream`, reporting a failed write once under `name`.
void close_stream(RunState& st, std::unique_ptr<OutStream>& stream, std::string_view name) {
  if (!stream) return;
  if (!stream->close()) {
    report_failed_file(
        st, std::string(name) + kWriteError, log_text(stream->path()), stream->error(),
        stream->failed_full() ? FailureKind::kFull : FailureKind::kOther, name == kOutFile);
  }
  stream.reset();
}

bool failed_full(const std::unique_ptr<OutStream>& stream) {
  return stream && stream->failed_full();
}

// True once the cut is to stop: an interrupt, or a file system that takes
// no more (a stream that failed so tells of it when it is closed).
bool cut_stops(const RunState& st) {
  const Outputs& out = st.out;
  return st.host.interrupt_signal() != 0 || st.totals.file_system_full ||
         failed_full(out.out_file) || failed_full(out.comment_cut.hold_file) ||
         failed_full(out.junk_file) || failed_full(out.lst_file);
}

// LST.TXT and JUNK.TXT are written in whole lines: another run may append
// to them at the same time.
std::unique_ptr<OutStream> open_append(RunState& st, const char* path) {
  auto file = open_output(st, path, OpenMode::kAppend);
  if (!file) return nullptr;
  auto stream = std::make_unique<OutStream>(std::move(file), path);
  stream->write_whole_lines();
  return stream;
}

// True while a header is collected that holds more than its "<hr>" line.
// Lines never hold a CR, so a CR in post_buf marks a joined header line.
bool header_has_lines(const RunState& st) {
  return st.post.post_buf.find('\r') != kNone;
}

void write_header(RunState& st) {
  std::string_view header = st.post.post_buf;
  if (st.opt_flags & OPT_LIBRARY) {
    write_page_header(st);
    return;
  }
  // A text file gets the header with one more line end after its last '>'.
  size_t split = header.rfind('>');
  if (split != kNone && split + 1 < header.size()) {
    write_text(st, header.substr(0, split + 1), WriteMode::CRLF, CONVERT);
    header = header.substr(split + 1);
  }
  write_text(st, header, WriteMode::CRLF, CONVERT);
}

// The header is complete: read it, name, create and list the post file,
// write the header. The header is the post's own text: a separator line
// that completes it does not send it to JUNK.TXT.
void complete_header(RunState& st) {
  PostHeader header =
      parse_post_header(st.post.post_buf, [&st](char c) { return st.host.is_separator(c); });
  st.post.body_ptr = header.body_ptr;
  st.post.comment_ptr = header.comment_ptr;
  st.post.pre_flag = header.pre_flag;
  if (!header.names_file) {
    drop_post_file(st.out);
  } else if (open_post_file(st, header)) {
    list_post_file(st, header);
  } else {
    st.in.file_ok = false;
  }
  if (st.opt_flags & OPT_DEBUG) print_header_debug(st.host, header);
  st.out.comment_cut.outside_line([&] { write_header(st); });
  st.post.post_buf.clear();
}

// Ends the current post: the page footer, then its files are closed.
void end_post(RunState& st) {
  if (st.opt_flags & OPT_LIBRARY) write_page_footer(st);
  close_stream(st, st.out.out_file, kOutFile);
  close_stream(st, st.out.comment_cut.hold_file, kOutFile);
}

bool is_header_line(std::string_view line) {
  return (!line.empty() && line[0] == '<') || line.find(kPostedBy) != kNone;
}

// Opens the input and ends its console line, which names the encoding of
// an input that is converted as it is read.
std::unique_ptr<ReadFile> open_input(RunState& st) {
  TextEncoding encoding = TextEncoding::kCp932;
  std::unique_ptr<ReadFile> in_file = open_decoding(st.host, st.in.in_path, &encoding);
  st.in.in_encoding = encoding;
  if (in_file) st.host.print({encoding_note(encoding)});
  st.host.print({kOutputFileLabel});
  return in_file;
}

// Reports st.in.in_path as holding no post, with the hint of `file`'s sample
// when the file was read as Shift-JIS.
void report_no_post(RunState& st, const SampledFile& file) {
  const char* reason = kNoPostFound;
  // A file that was converted was read in its own encoding: no hint.
  if (st.in.in_encoding == TextEncoding::kCp932) {
    switch (no_post_hint(file.sample(), file.whole())) {
      case NoPostHint::kUtf8:
        reason = kLooksLikeUtf8;
        break;
      case NoPostHint::kEucJp:
        reason = kLooksLikeEucJp;
        break;
      case NoPostHint::kPlain:
        break;
    }
  }
  report(st.host, host_name(st.in.in_path), reason);
}

bool open_streams(RunState& st, std::unique_ptr<ReadFile>& in_file) {
  in_file = open_input(st);
  if (!in_file) {
    st.host.print({kInFileOpenError});
    report(st.host, host_name(st.in.in_path), st.host.last_error());
    return false;
  }
  st.out.lst_file = open_append(st, "LST.TXT");
  if (!st.out.lst_file) {
    report_failed_file(st, kLstFileOpenError, "LST.TXT", st.host.last_error(),
                       st.host.last_error_kind(), false);
    return false;
  }
  st.out.junk_file = open_append(st, "JUNK.TXT");
  if (!st.out.junk_file) {
    report_failed_file(st, kJunkFileOpenError, "JUNK.TXT", st.host.last_error(),
                       st.host.last_error_kind(), false);
    close_stream(st, st.out.lst_file, kLstFile);
    return false;
  }
  return true;
}

}  // namespace

void handle_line(RunState& st) {
  st.out.comment_cut.start_line(st.opt_flags & OPT_COMMENT_CUT, st.in.line_buf);

  if (fold_starts_with(st.in.line_buf, "<hr>")) {
    // A header cut short by the next post is still written, not dropped.
    if (header_has_lines(st)) complete_header(st);
    end_post(st);
    st.post.post_buf.assign(st.in.line_buf);
    return;
  }

  if (!st.post.post_buf.empty()) {
    if (is_header_line(st.in.line_buf)) {
      st.post.post_buf += "\r\n";
      st.post.post_buf += st.in.line_buf;
      return;
    }
    if (st.in.line_buf.empty()) return;
    complete_header(st);
  }

  // A separator line opens or closes a diversion only once its post's header
  // is written: while a header is collected no post file is open.
  if (st.out.comment_cut.separator_line()) st.out.comment_cut.toggle(st.out.out_file);
  bool br = !st.post.pre_flag && (st.opt_flags & OPT_LIBRARY);
  write_text(st, st.in.line_buf, br ? WriteMode::BR : WriteMode::CRLF, CONVERT);
}

void end_of_input(RunState& st) {
  // The end of the file acts like a "<hr>" line for what is still open; the
  // last line is done with, so the separator test no longer applies to it.
  st.in.line_buf = {};
  st.out.comment_cut.start_line(false, st.in.line_buf);
  if (header_has_lines(st)) complete_header(st);
  st.post.post_buf.clear();
  if (st.out.out_file || st.out.comment_cut.hold_file) end_post(st);
}

namespace {

// Cuts the lines of `reader` up to its end, an interrupt or a full file
// system, which stop the cut between lines. Returns false when a line, a
// header or a field could not get the memory it needed: the cut stops there.
bool cut_lines(RunState& st, LineReader& reader) {
  try {
    while (!reader.eof() && !cut_stops(st)) {
      // Body lines many at a time; the rest, and a line that may run past
      // the bytes in memory, one by one.
      if (body_lines_writable(st)) write_body_lines(st, reader);
      st.in.line_buf = reader.next_line();
      handle_line(st);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// end_of_input, for a cut that may have stopped for want of memory: a
// header too large to be handled is dropped, and what is open is closed.
void end_input(RunState& st) {
  try {
    end_of_input(st);
  } catch (const std::bad_alloc&) {
    std::string().swap(st.post.post_buf);
    if (st.out.out_file || st.out.comment_cut.hold_file) end_post(st);
  }
}

}  // namespace

int cut_log_file(RunState& st) {
  st.host.print({kInputFileLabel, host_name(st.in.in_path)});
  std::unique_ptr<ReadFile> in_file;
  if (!open_streams(st, in_file)) return 0;

  st.post.post_buf.clear();
  st.in.file_ok = true;
  st.in.posts_named = 0;
  st.post_files.set_input(in_file->identity());
  SampledFile sampled(*in_file);
  std::string read_error;
  bool read_failed;
  {
    LineReader reader(sampled, /*split_br=*/true);
    reader.set_line_limit(st.options.line_limit);
    read_failed = !cut_lines(st, reader) || reader.failed();
    if (read_failed) read_error = reader.failed() ? reader.error() : kOutOfMemory;
  }  // a line gathered in memory goes with the reader
  st.in.line_buf = {};
  if (read_failed) {
    st.host.print({kInFileReadError});
    report(st.host, host_name(st.in.in_path), read_error);
    st.in.file_ok = false;
  }
  end_input(st);
  st.post_files.end_input(st.in.in_path);
  // After a read error, an interrupt or a full file system, that is the
  // news; posts may lie beyond it.
  if (st.in.posts_named == 0 && !read_failed && !cut_stops(st)) report_no_post(st, sampled);

  close_stream(st, st.out.junk_file, kJunkFile);
  close_stream(st, st.out.lst_file, kLstFile);
  return st.in.file_ok ? 1 : 0;
}

}  // namespace vantelle

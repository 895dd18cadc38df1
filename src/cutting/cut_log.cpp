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
#include "io/byte_scan.h"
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
  return run_stops(st) || failed_full(out.out_file) || failed_full(out.comment_cut.hold_file) ||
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

void write_header(RunState& st, const PostHeader& parsed) {
  std::string_view header = st.post.post_buf;
  if (st.opt_flags & OPT_PAGES) {
    write_page_header(st, parsed);
    return;
  }
  // A text file gets the header with one more line end after its last '>'.
  const char* end = header.data() + header.size();
  size_t split = static_cast<size_t>(find_last_byte<'>'>(header.data(), end) - header.data());
  if (split + 1 < header.size()) {
    write_text(st, header.substr(0, split + 1), WriteMode::CRLF, CONVERT);
    header = header.substr(split + 1);
  }
  write_text(st, header, WriteMode::CRLF, CONVERT);
}

// The digest of the lines of the post whose header is complete: those
// seen so far and, when `at_body_line` (the header ended at the current
// line, not at the end of the post), the lines ahead up to the next post.
// False when the lines ahead could not all be seen.
bool post_digest(RunState& st, bool at_body_line, Digest128* digest) {
  if (at_body_line) {
    if (!st.in.reader) return false;
    // Looking ahead may move the reader's bytes, the current line's too.
    st.in.line_copy.assign(st.in.line_buf);
    st.in.line_buf = st.in.line_copy;
    FastLines lines(st.post.lines);
    auto add = [&lines](std::string_view line, const char* readable) {
      lines.add(line.data(), line.size(), readable);
    };
    if (!st.in.reader->each_line_ahead(add)) return false;
  }
  *digest = st.post.lines.digest();
  return true;
}

// The post file just listed is now the last of its directory.
void note_listed(RunState& st) {
  const std::string& path = st.post.out_path;
  size_t name = path.size();
  while (name > 0 && !st.host.is_separator(path[name - 1])) --name;
  std::string& last = st.totals.last_post_in_dir[path.substr(0, name)];
  st.post.previous_post.swap(last);
  last = path;
}

// The post is one the run cut before: nothing of it is written, up to the
// next post. It was found all the same.
void pass_over_post(RunState& st) {
  st.post.seen_before = true;
  st.post.digest_as_cut = false;
  ++st.totals.posts_kept_once;
  ++st.in.posts_named;
  st.post.post_buf.clear();
}

// The header is complete: read it, name, create and list the post file,
// write the header; or pass over a post that the run cut before. The
// header is the post's own text: a separator line that completes it does
// not send it to JUNK.TXT.
void complete_header(RunState& st, bool at_body_line) {
  PostHeader header =
      parse_post_header(st.post.post_buf, [&st](char c) { return st.host.is_separator(c); });
  std::string base_name = header.base_name();
  // Only a post whose file name the run cut before may be one it cut: only
  // then are the lines ahead looked at now. Any other post's digest is
  // taken as it is cut.
  Digest128 digest;
  bool looked = header.names_file && (!at_body_line || st.seen_posts.has_name(base_name));
  bool known = looked && post_digest(st, at_body_line, &digest);
  if (known && st.seen_posts.contains(digest)) return pass_over_post(st);
  st.post.body_ptr = header.body_ptr;
  st.post.comment_ptr = header.comment_ptr;
  st.post.pre_flag = header.pre_flag;
  if (!header.names_file) {
    drop_post_file(st.out);
  } else if (open_post_file(st, header)) {
    st.seen_posts.add_name(base_name);
    if (known) st.seen_posts.insert(digest);
    // A look-ahead that could not see the whole post keeps no digest.
    st.post.digest_as_cut = !looked;
    list_post_file(st, header);
    note_listed(st);
  } else {
    st.in.file_ok = false;
  }
  if (st.opt_flags & OPT_DEBUG) print_header_debug(st.host, header);
  st.out.comment_cut.outside_line([&] { write_header(st, header); });
  st.post.post_buf.clear();
}

// The end of a post whose digest was taken as it was cut: it is kept.
void keep_digest(RunState& st) {
  if (st.post.digest_as_cut) st.seen_posts.insert(st.post.lines.digest());
  st.post.digest_as_cut = false;
}

// Ends the current post: the page footer, then its files are closed.
void end_post(RunState& st) {
  if (st.opt_flags & OPT_PAGES) write_page_footer(st);
  close_stream(st, st.out.out_file, kOutFile);
  close_stream(st, st.out.comment_cut.hold_file, kOutFile);
}

// A date line that a board indents is a header line too.
bool is_header_line(std::string_view line) {
  return (!line.empty() && line[0] == '<') || line.find(kPostedBy) != kNone ||
         line.find(kPostedOn) != kNone;
}

// The input to read: standard input for "-", else the file at its path.
std::unique_ptr<ReadFile> open_log(RunState& st, TextEncoding* encoding) {
  if (!st.in.from_stdin) {
    const std::string& path = st.in.open_path.empty() ? st.in.in_path : st.in.open_path;
    return open_decoding(st.host, path, encoding);
  }
  std::unique_ptr<ReadFile> file = st.host.open_stdin();
  return file ? decoding_file(std::move(file), encoding) : nullptr;
}

// Opens the input and ends its console line, which names the encoding of
// an input that is converted as it is read.
std::unique_ptr<ReadFile> open_input(RunState& st) {
  TextEncoding encoding = TextEncoding::kCp932;
  std::unique_ptr<ReadFile> in_file = open_log(st, &encoding);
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
    keep_digest(st);
    // A header cut short by the next post is still written, not dropped.
    if (header_has_lines(st)) complete_header(st, false);
    // A post passed over has nothing open, and gets no footer either.
    if (!st.post.seen_before) end_post(st);
    st.post.seen_before = false;
    st.post.post_buf.assign(st.in.line_buf);
    st.post.lines.start(st.in.line_buf);
    return;
  }
  if (st.post.seen_before) return;

  // The lines of a post go into its digest: the header's as they are
  // collected, the body's as they are cut.
  if (!st.post.post_buf.empty()) {
    st.post.lines.add(st.in.line_buf);
    if (is_header_line(st.in.line_buf)) {
      st.post.post_buf += "\r\n";
      st.post.post_buf += st.in.line_buf;
      return;
    }
    if (st.in.line_buf.empty()) return;
    complete_header(st, true);
    if (st.post.seen_before) return;
  } else if (st.post.digest_as_cut) {
    st.post.lines.add(st.in.line_buf);
  }

  // A separator line opens or closes a diversion only once its post's header
  // is written: while a header is collected no post file is open.
  if (st.out.comment_cut.separator_line()) st.out.comment_cut.toggle(st.out.out_file);
  bool br = !st.post.pre_flag && (st.opt_flags & OPT_PAGES);
  write_text(st, st.in.line_buf, br ? WriteMode::BR : WriteMode::CRLF, CONVERT);
}

void end_of_input(RunState& st) {
  // The end of the file acts like a "<hr>" line for what is still open; the
  // last line is done with, so the separator test no longer applies to it.
  st.in.line_buf = {};
  st.out.comment_cut.start_line(false, st.in.line_buf);
  if (header_has_lines(st)) complete_header(st, false);
  keep_digest(st);
  st.post.post_buf.clear();
  st.post.seen_before = false;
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
      if (!st.post.seen_before && body_lines_writable(st)) write_body_lines(st, reader);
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
  st.post.seen_before = false;
  st.post.digest_as_cut = false;
  st.in.file_ok = true;
  st.in.posts_named = 0;
  st.post_files.set_input(in_file->identity());
  SampledFile sampled(*in_file);
  std::string read_error;
  bool read_failed;
  {
    LineReader reader(sampled, /*split_br=*/true);
    reader.set_line_limit(st.options.line_limit);
    st.in.reader = &reader;
    read_failed = !cut_lines(st, reader) || reader.failed();
    if (read_failed) read_error = reader.failed() ? reader.error() : kOutOfMemory;
    st.in.reader = nullptr;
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

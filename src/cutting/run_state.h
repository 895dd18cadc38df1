// The state of one run of the tool: the option bits and the writer list,
// the post being collected, the outputs, the input being cut, the run's
// totals and its post files. Every procedure takes it by reference, so that
// a whole cut can run in-process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cutting/comment_cut.h"
#include "cutting/post_file.h"
#include "cutting/seen_posts.h"
#include "io/out_stream.h"
#include "platform/host.h"
#include "platform/text_codec.h"
#include "writers/writer_list.h"

namespace vantelle {

class LineReader;

inline constexpr uint16_t OPT_LIBRARY = 0x0001;      // -l: posts as HTML pages
inline constexpr uint16_t OPT_COMMENT_CUT = 0x0002;  // -c: comments to JUNK.TXT
inline constexpr uint16_t OPT_WRITER_DIRS = 0x0004;  // -d: one directory per writer
inline constexpr uint16_t OPT_UTF8 = 0x0008;         // -u: files written in UTF-8
inline constexpr uint16_t OPT_INDEX = 0x0010;        // -i: index pages INDEX.HTM
inline constexpr uint16_t OPT_READER = 0x0020;       // -r: pages for today's browsers
// Either switch makes library pages; -r gives them a head of today's.
inline constexpr uint16_t OPT_PAGES = OPT_LIBRARY | OPT_READER;
inline constexpr uint16_t OPT_DEBUG = 0x8000;  // -_: debug lines

// The line ending that write_text puts after its text.
enum class WriteMode { NONE, CRLF, BR };
// Whether write_text interprets "&" entities and "<" tags.
enum ConvertMode { NO_CONVERT = 0, CONVERT = 1 };

inline constexpr size_t kNone = std::string::npos;

// The post being collected, and what its header step left for the rest of
// the post.
struct PostState {
  std::string post_buf;     // the header being collected; empty when none is
  size_t body_ptr = kNone;  // cut points in post_buf for library pages
  size_t comment_ptr = kNone;
  bool pre_flag = true;  // library page body lines end in CR LF, else "<br>"

  std::string base_name;  // month code and seven date digits of the last named post
  std::string out_path;
  // The post file listed before this post's in its directory by this run,
  // as listed; empty for none. A -r page links back to it.
  std::string previous_post;

  // The lines of the post so far, for telling a post seen before.
  PostLines lines;
  // The post is one this run cut before: its lines are passed over.
  bool seen_before = false;
  // The post's digest is taken from its lines as they are cut, to be kept
  // at its end.
  bool digest_as_cut = false;
};

// Where text goes: LST.TXT and JUNK.TXT while an input file is cut, the
// current post file, and the comment diversion with the post file it holds.
struct Outputs {
  std::unique_ptr<OutStream> lst_file;
  std::unique_ptr<OutStream> junk_file;
  std::unique_ptr<OutStream> out_file;
  CommentCut comment_cut;
};

// The input file being cut.
struct InputState {
  std::string in_path;
  std::string open_path;      // where in_path is opened once the run moved away, else empty
  bool from_stdin = false;    // in_path "-": standard input
  std::string_view line_buf;  // the current logical line, where the reader holds it
  // The reader of the input, which can show the lines ahead of line_buf.
  LineReader* reader = nullptr;
  std::string line_copy;  // line_buf, where looking ahead may move the reader's bytes
  TextEncoding in_encoding = TextEncoding::kCp932;
  bool file_ok = true;     // false once anything of this file failed
  size_t posts_named = 0;  // the posts that got a file name
};

// What the run has seen, over all its input files.
struct RunTotals {
  // True once a file was cut with -i on: the run ends by writing the index.
  bool index_wanted = false;
  // The posts passed over because the run had cut them before.
  size_t posts_kept_once = 0;
  // The last post file listed in each directory (its path as listed, by
  // the directory's): the page of the next one there links back to it.
  std::unordered_map<std::string, std::string> last_post_in_dir;
  // True once a file could not be made or written because the file system
  // takes no more (see FailureKind::kFull): the run stops.
  bool file_system_full = false;
};

// Knobs that tests turn to reach paths a run seldom takes.
struct CutOptions {
  // The most memory a line gathered across read blocks may take: a longer
  // line fails as if memory ran out.
  size_t line_limit = SIZE_MAX;
  // Body lines may go from the read block to the post file in one pass;
  // off, every line is cut on its own, to hold that path to it.
  bool block_bodies = true;
};

struct RunState {
  explicit RunState(Host& h) : host(h), post_files(h) {}

  Host& host;
  uint16_t opt_flags = 0;
  bool quiet = false;  // --quiet: no console line for each post file
  WriterList writer_list;

  PostState post;
  Outputs out;
  InputState in;
  RunTotals totals;
  PostFiles post_files;  // the post files the run made
  SeenPosts seen_posts;  // the posts the run cut, by their lines
  CutOptions options;
};

// True once the run is to stop between lines and files: an interrupt, or a
// file system that takes no more.
inline bool run_stops(const RunState& st) {
  return st.host.interrupt_signal() != 0 || st.totals.file_system_full;
}

}  // namespace vantelle

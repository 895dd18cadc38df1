// The state of one run of the tool: the option bits, the open streams, the
// current line and header, the header fields and the writer list. Every
// procedure takes it by reference, so that a whole cut can run in-process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cutting/comment_cut.h"
#include "cutting/path_set.h"
#include "io/out_stream.h"
#include "platform/host.h"
#include "platform/text_codec.h"
#include "writers/writer_list.h"

namespace vantelle {

inline constexpr uint16_t OPT_LIBRARY = 0x0001;      // -l: posts as HTML pages
inline constexpr uint16_t OPT_COMMENT_CUT = 0x0002;  // -c: comments to JUNK.TXT
inline constexpr uint16_t OPT_WRITER_DIRS = 0x0004;  // -d: one directory per writer
inline constexpr uint16_t OPT_UTF8 = 0x0008;         // -u: files written in UTF-8
inline constexpr uint16_t OPT_INDEX = 0x0010;        // -i: index pages INDEX.HTM
inline constexpr uint16_t OPT_DEBUG = 0x8000;        // -_: debug lines

// The line ending that write_text puts after its text.
enum class WriteMode { NONE, CRLF, BR };
// Whether write_text interprets "&" entities and "<" tags.
enum ConvertMode { NO_CONVERT = 0, CONVERT = 1 };

inline constexpr size_t kNone = std::string::npos;

struct RunState {
  explicit RunState(Host& h) : host(h) {}

  Host& host;
  uint16_t opt_flags = 0;

  std::unique_ptr<OutStream> lst_file;   // LST.TXT, open during one input file
  std::unique_ptr<OutStream> junk_file;  // JUNK.TXT, open during one input file
  std::unique_ptr<OutStream> out_file;   // the current post file
  CommentCut comment_cut;                // the comment diversion and its held post file

  std::string_view line_buf;  // the current logical line, where the reader holds it
  std::string post_buf;       // the header being collected; empty when none is
  size_t body_ptr = kNone;    // cut points in post_buf for library pages
  size_t comment_ptr = kNone;
  bool pre_flag = true;  // library page body lines end in CR LF, else "<br>"

  std::string title_str, name_str, mail_str;
  std::string base_name;  // month code and seven date digits of the last named post
  std::string out_path;
  std::string in_path;

  WriterList writer_list;

  // The post files this run has created, by path and by identity: a later
  // post for one of them is appended to it rather than replacing it. The
  // identities are only looked up once a post file was found to exist
  // already (see open_post_file), so a run of new files costs no lookup.
  PathSet created_paths;
  PathSet created_ids;
  bool ids_known = false;  // created_ids holds every created file

  // The identity of the input file being read, so that no post file
  // replaces it.
  std::string in_identity;

  // The most memory a line gathered across read blocks may take; tests set
  // it to make a long line fail as if memory ran out.
  size_t line_limit = SIZE_MAX;

  // Body lines may go from the read block to the post file in one pass;
  // tests turn this off to hold that path to cutting line by line.
  bool block_bodies = true;

  // True once a file was cut with -i on: the run ends by writing the index.
  bool index_wanted = false;

  // The result of the input file being cut: false once anything failed.
  bool file_ok = true;
  // How the input file being cut is read.
  TextEncoding in_encoding = TextEncoding::kCp932;
  // The posts of the input file being cut that got a file name.
  size_t posts_named = 0;
  // The files of earlier runs (there before this run made them) that post
  // files of this run replaced.
  size_t replaced_files = 0;
};

}  // namespace vantelle

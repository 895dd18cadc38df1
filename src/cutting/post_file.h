// The post files of a run: each post's file named from its header, made
// new, appended to where this run made it already, or put in the place of a
// file of an earlier run, but never of the input being read.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cutting/path_set.h"
#include "platform/host.h"

namespace vantelle {

struct Outputs;
struct PostHeader;
struct RunState;

// The post files this run made, by path and by identity: a later post of
// one of their names is appended to it rather than replacing it.
class PostFiles {
 public:
  explicit PostFiles(Host& host) : host_(host) {}

  // Opens the post file at `path`, the host's name for it, converting to
  // UTF-8 when `utf8`. Null when it cannot be opened; `*is_input` then
  // tells whether that is because it is the input being read.
  std::unique_ptr<WriteFile> open(const std::string& path, bool utf8, bool* is_input);

  // The identity of the input being cut, which no post file replaces.
  void set_input(std::string identity) { in_identity_ = std::move(identity); }
  // True when this run made the post file at `path`, by that path.
  bool made(std::string_view path) const { return created_paths_.contains(path); }
  // The files of earlier runs (there before this run made them) that post
  // files of this run replaced.
  size_t replaced_files() const { return replaced_files_; }

  // Names the failure of the post file `path` on standard error, unless
  // its reason was named five times for this input file already: those are
  // counted, for end_input to sum up.
  void report_failure(Text path, const std::string& reason);
  // The input file `in_path` is cut: one line on standard error for each
  // reason whose failures were not all named.
  void end_input(std::string_view in_path);

 private:
  // What stands at a post file's path before it is opened.
  enum class Existing { kNone, kThisRun, kEarlierRun, kInput };

  std::unique_ptr<WriteFile> open_existing(const std::string& path, bool utf8, Existing* found);
  bool made_in_other_case(const std::string& path);
  void learn_identities();
  void learn_folded();
  void remember(const std::string& path, const WriteFile& file);

  Host& host_;
  PathSet created_paths_;
  // The identities are only looked up once a post file was found to exist
  // already, so a run of new files costs no lookup.
  PathSet created_ids_;
  bool ids_known_ = false;  // created_ids_ holds every created file
  // The same for the paths with ASCII letter case folded, once a file
  // system may have folded one.
  PathSet created_folded_;
  bool folded_known_ = false;
  size_t replaced_files_ = 0;
  std::string in_identity_;
  // The reasons post files of this input file failed for, each with how
  // many failures it had.
  std::vector<std::pair<std::string, size_t>> failures_;
};

// Tells of a file of the cut that failed: the console text `console` (its
// stream's), and `path` with `reason` on standard error. The first failure
// of a file system that takes no more stops the run; later ones are not
// told again. A post file's other failures go through PostFiles' count.
// The input file counts as failed.
void report_failed_file(RunState& st, std::string_view console, Text path,
                        const std::string& reason, FailureKind kind, bool post_file);

// Names and creates the post file of `header`, whose date names one, as
// st.out.out_file; sets st.post.base_name and st.post.out_path. False when
// it cannot be created: that is reported, and the post goes to JUNK.TXT.
bool open_post_file(RunState& st, const PostHeader& header);

// Writes the LST.TXT and console lines of the post file just opened.
void list_post_file(RunState& st, const PostHeader& header);

// The post has no file: its text (held text too) goes to JUNK.TXT.
void drop_post_file(Outputs& out);

}  // namespace vantelle

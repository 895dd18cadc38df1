// The post files of a run: each post's file named from its header, made
// new, appended to where this run made it already, or put in the place of a
// file of an earlier run, but never of the input being read.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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

 private:
  // What stands at a post file's path before it is opened.
  enum class Existing { kNone, kThisRun, kEarlierRun, kInput };

  std::unique_ptr<WriteFile> open_existing(const std::string& path, bool utf8, Existing* found);
  void learn_identities();
  void remember(const std::string& path, const WriteFile& file);

  Host& host_;
  PathSet created_paths_;
  // The identities are only looked up once a post file was found to exist
  // already, so a run of new files costs no lookup.
  PathSet created_ids_;
  bool ids_known_ = false;  // created_ids_ holds every created file
  size_t replaced_files_ = 0;
  std::string in_identity_;
};

// Names and creates the post file of `header`, whose date names one, as
// st.out.out_file; sets st.post.base_name and st.post.out_path. False when
// it cannot be created: that is reported, and the post goes to JUNK.TXT.
bool open_post_file(RunState& st, const PostHeader& header);

// Writes the LST.TXT and console lines of the post file just opened.
void list_post_file(RunState& st, const PostHeader& header);

// The post has no file: its text (held text too) goes to JUNK.TXT.
void drop_post_file(Outputs& out);

}  // namespace vantelle

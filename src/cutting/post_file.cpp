#include "cutting/post_file.h"

#include "cutting/output_file.h"
#include "cutting/post_header.h"
#include "cutting/run_state.h"
#include "index/listing_line.h"
#include "messages/messages.h"

namespace vantelle {

std::unique_ptr<WriteFile> PostFiles::open(const std::string& path, bool utf8, bool* is_input) {
  // Most post files are new: one open makes them, with no lookup.
  created_paths_.prefetch(path);
  bool exists = false;
  Existing found = Existing::kNone;
  auto file = open_output(host_, utf8, path, OpenMode::kCreateNew, &exists);
  if (!file && exists) file = open_existing(path, utf8, &found);
  *is_input = found == Existing::kInput;
  if (!file) return nullptr;
  if (found == Existing::kEarlierRun) ++replaced_files_;
  remember(path, *file);
  return file;
}

// From the first post file found to exist on, the run tells its own files
// by identity too, since another path may reach one (a writer directory
// "./", a file system that ignores case): the files it made so far are
// looked up once, and every later one as it is made.
void PostFiles::learn_identities() {
  if (ids_known_) return;
  ids_known_ = true;
  created_paths_.for_each([this](std::string_view path) {
    std::string id = host_.file_identity(std::string(path));
    if (!id.empty()) created_ids_.insert(id);
  });
}

// Opens the post file at `path`, where a file exists already. A file this
// run made, by path or by identity, is appended to; one of an earlier run
// is replaced, unless it is the input being read, which is never opened.
std::unique_ptr<WriteFile> PostFiles::open_existing(const std::string& path, bool utf8,
                                                    Existing* found) {
  *found = Existing::kThisRun;
  if (created_paths_.contains(path)) return open_output(host_, utf8, path, OpenMode::kAppend);
  learn_identities();
  std::string id = host_.file_identity(path);
  if (!id.empty() && created_ids_.contains(id)) {
    return open_output(host_, utf8, path, OpenMode::kAppend);
  }
  if (!id.empty() && id == in_identity_) {
    *found = Existing::kInput;
    return nullptr;
  }
  // Where no identity comes back (a link to nowhere, say) nothing is
  // replaced: the open makes the file.
  *found = id.empty() ? Existing::kNone : Existing::kEarlierRun;
  return open_output(host_, utf8, path, OpenMode::kTruncate);
}

void PostFiles::remember(const std::string& path, const WriteFile& file) {
  created_paths_.insert(path);
  if (!ids_known_) return;
  std::string id = file.identity();
  if (!id.empty()) created_ids_.insert(id);
}

bool open_post_file(RunState& st, const PostHeader& header) {
  st.post.base_name = header.base_name();
  ++st.in.posts_named;
  std::string dir;
  if (st.opt_flags & OPT_WRITER_DIRS) {
    dir = select_writer_dir(st.writer_list, header.name_str, st.opt_flags & OPT_DEBUG, st.host);
  }
  std::string name = st.post.base_name + ((st.opt_flags & OPT_PAGES) ? ".HTM" : ".TXT");
  // Listing lines show the CP932 path; the file system has the writer
  // directory under its own name for it.
  st.post.out_path = dir + name;
  std::string path = st.host.file_name_of(dir) + name;

  bool is_input = false;
  auto file = st.post_files.open(path, st.opt_flags & OPT_UTF8, &is_input);
  if (!file) {
    drop_post_file(st.out);
    st.host.print({kOutFileOpenError});
    report(st.host, log_text(st.post.out_path), is_input ? kIsTheInput : st.host.last_error());
    return false;
  }
  st.out.out_file = std::make_unique<OutStream>(std::move(file), st.post.out_path);
  return true;
}

void list_post_file(RunState& st, const PostHeader& header) {
  const std::string& path = st.post.out_path;
  if (st.out.lst_file)
    write_listing_line(*st.out.lst_file, path, header.name_str, header.title_str);
  if (st.quiet) return;
  st.host.print({"    ", listing_padding(path), log_text(path), "  ", log_text(header.name_str),
                 "  ", log_text(header.title_str), "\n"});
}

void drop_post_file(Outputs& out) {
  out.out_file.reset();
  out.comment_cut.hold_file.reset();
}

}  // namespace vantelle

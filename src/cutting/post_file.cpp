#include "cutting/post_file.h"

#include <algorithm>

#include "cutting/output_file.h"
#include "cutting/post_header.h"
#include "cutting/run_state.h"
#include "index/listing_line.h"
#include "messages/messages.h"
#include "text/ascii.h"

namespace vantelle {

namespace {

// A post file's failures named on standard error for one input file, for
// each reason; the rest are summed up.
constexpr size_t kNamedFailures = 5;

std::string folded(std::string_view path) {
  std::string out(path);
  for (char& c : out) c = ascii_fold(c);
  return out;
}

std::string lower(std::string_view path) {
  std::string out(path);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// `spelled` with its first ASCII letter as `other` spells it.
std::string with_first_letter_of(std::string spelled, const std::string& other) {
  for (size_t i = 0; i < spelled.size(); ++i) {
    if (!is_ascii_letter(spelled[i])) continue;
    spelled[i] = other[i];
    break;
  }
  return spelled;
}

}  // namespace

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
  if (made_in_other_case(path)) return open_output(host_, utf8, path, OpenMode::kAppend);
  // Where no identity comes back (a link to nowhere, say) nothing is
  // replaced: the open makes the file.
  *found = id.empty() ? Existing::kNone : Existing::kEarlierRun;
  return open_output(host_, utf8, path, OpenMode::kTruncate);
}

void PostFiles::learn_folded() {
  if (folded_known_) return;
  folded_known_ = true;
  created_paths_.for_each([this](std::string_view path) { created_folded_.insert(folded(path)); });
}

// True when `path`, which exists, is a file this run made under another
// spelling, on a file system that folds letter case (where identities may
// not tell, as on FAT through FUSE). Only there does a third spelling, one
// that no file of the run has, reach a file too.
bool PostFiles::made_in_other_case(const std::string& path) {
  learn_folded();
  if (!created_folded_.contains(folded(path))) return false;
  std::string low = lower(path), up = folded(path);
  for (const std::string& spelling :
       {low, up, with_first_letter_of(low, up), with_first_letter_of(up, low)}) {
    if (spelling == path || created_paths_.contains(spelling)) continue;
    return !host_.file_identity(spelling).empty();
  }
  return false;
}

void PostFiles::remember(const std::string& path, const WriteFile& file) {
  created_paths_.insert(path);
  if (folded_known_) created_folded_.insert(folded(path));
  if (!ids_known_) return;
  std::string id = file.identity();
  if (!id.empty()) created_ids_.insert(id);
}

void PostFiles::report_failure(Text path, const std::string& reason) {
  auto it = std::find_if(failures_.begin(), failures_.end(),
                         [&](const auto& failure) { return failure.first == reason; });
  if (it == failures_.end()) it = failures_.insert(failures_.end(), {reason, 0});
  if (++it->second <= kNamedFailures) report(host_, path, reason);
}

void PostFiles::end_input(std::string_view in_path) {
  for (const auto& [reason, count] : failures_) {
    if (count <= kNamedFailures) continue;
    host_.error_write({kProgramName, ": ", host_name(in_path), ": ",
                       more_failed_post_files(count - kNamedFailures), reason});
  }
  failures_.clear();
}

void report_failed_file(RunState& st, std::string_view console, Text path,
                        const std::string& reason, FailureKind kind, bool post_file) {
  st.in.file_ok = false;
  if (kind == FailureKind::kFull) {
    if (st.totals.file_system_full) return;
    st.totals.file_system_full = true;
  }
  st.host.print({console});
  if (post_file && kind != FailureKind::kFull) {
    st.post_files.report_failure(path, reason);
  } else {
    report(st.host, path, reason);
  }
}

bool open_post_file(RunState& st, const PostHeader& header) {
  st.post.base_name = header.base_name();
  ++st.in.posts_named;
  std::string dir;
  std::string dir_full;  // why the file system took no writer directory
  if (st.opt_flags & OPT_WRITER_DIRS) {
    dir = select_writer_dir(st.writer_list, header.name_str, st.opt_flags & OPT_DEBUG, st.host,
                            &dir_full);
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
    // A writer directory that a full file system did not take is why.
    bool full = !dir_full.empty() || st.host.last_error_kind() == FailureKind::kFull;
    std::string reason = is_input            ? kIsTheInput
                         : !dir_full.empty() ? dir_full
                                             : st.host.last_error();
    report_failed_file(st, kOutFileOpenError, log_text(st.post.out_path), reason,
                       full && !is_input ? FailureKind::kFull : FailureKind::kOther, true);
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

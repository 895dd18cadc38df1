#include "index/page_file.h"

#include "index/page_html.h"
#include "messages/messages.h"

namespace vantelle {

namespace {

// Where a page of this tool holds the generator line: in its head, within
// the first few hundred bytes.
constexpr size_t kHeadBytes = 4096;
// Names tried for a temporary file before giving up: another run's own
// has another process id, so only stale files of earlier runs are passed.
constexpr int kTempTries = 100;

}  // namespace

bool page_is_replaceable(Host& host, const std::string& path, IndexFailure* failure) {
  std::unique_ptr<ReadFile> page = host.open_read(path);
  if (!page) {
    if (host.file_identity(path).empty()) return true;
    *failure = {path, host.last_error()};
    return false;
  }
  std::string head(kHeadBytes, '\0');
  size_t have = 0, got = 0;
  ReadStatus status = ReadStatus::kData;
  while (have < head.size() &&
         (status = page->read(&head[have], head.size() - have, &got)) == ReadStatus::kData) {
    have += got;
  }
  if (status == ReadStatus::kError) {
    *failure = {path, page->error()};
    return false;
  }
  head.resize(have);
  if (head.find(kGeneratorLine) != std::string::npos) return true;
  *failure = {path, kNotOwnPage};
  return false;
}

PageFile::PageFile(Host& host, const std::string& dir, std::string_view name)
    : host_(host),
      prefix_(dir.empty() ? "" : dir + host.path_separator()),
      stem_(name.substr(0, name.find('.'))),
      path_(prefix_ + std::string(name)) {}

bool PageFile::open() {
  std::string base = prefix_ + stem_ + ".TMP." + std::to_string(host_.process_id()) + ".";
  for (int n = 0; n < kTempTries; ++n) {
    std::string temp = base + std::to_string(n);
    bool exists = false;
    std::unique_ptr<WriteFile> file = host_.open_write(temp, OpenMode::kCreateNew, &exists);
    if (file) {
      temp_ = temp;
      out_ = std::make_unique<OutStream>(std::move(file), temp);
      return true;
    }
    failure_ = {temp, host_.last_error()};
    if (!exists) return false;
  }
  return false;
}

bool PageFile::close() {
  if (out_->close()) return true;
  failure_ = {temp_, out_->error()};
  discard();
  return false;
}

bool PageFile::commit() {
  if (host_.rename_file(temp_, path_)) {
    temp_.clear();
    return true;
  }
  failure_ = {path_, host_.last_error()};
  discard();
  return false;
}

void PageFile::discard() {
  if (out_) out_->close();
  out_.reset();
  if (!temp_.empty()) host_.remove_file(temp_);
  temp_.clear();
}

}  // namespace vantelle

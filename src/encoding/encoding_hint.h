// The hint for an input file from which no post could be cut: what its
// first bytes look like when it was read as Shift-JIS.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace vantelle {

enum class NoPostHint { kPlain, kUtf8, kEucJp };

// The hint for a file read as Shift-JIS that begins with `sample` (the
// whole file when `whole`): kUtf8 when it holds more UTF-8 characters of
// three or four bytes than bytes that break UTF-8 (a damaged UTF-8 file),
// kEucJp when its bytes above 0x7F all form EUC-JP characters.
NoPostHint no_post_hint(std::string_view sample, bool whole);

// A file read through this keeps a copy of its first bytes, for the hint.
class SampledFile : public ReadFile {
 public:
  explicit SampledFile(ReadFile& file) : file_(file) {}

  ReadStatus read(char* buf, size_t size, size_t* got) override;
  std::string error() const override { return file_.error(); }
  std::string identity() const override { return file_.identity(); }
  bool in_place() const override { return file_.in_place(); }
  ReadStatus read_in_place(size_t size, const char** data, size_t* got) override;
  void release_before(size_t offset) override { file_.release_before(offset); }
  size_t intact_length() const override { return file_.intact_length(); }

  std::string_view sample() const { return sample_; }
  // True when the sample holds the whole file.
  bool whole() const { return whole_; }

 private:
  void keep(ReadStatus status, const char* data, size_t got);

  // Enough of a log to hold several of its headers.
  static constexpr size_t kSampleSize = 64 * 1024;
  ReadFile& file_;
  std::string sample_;
  bool whole_ = false;
};

}  // namespace vantelle

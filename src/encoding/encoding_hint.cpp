/*
 * Passes reads through to the wrapped file while copying the first bytes, from which a hint of
 * UTF-8 or EUC-JP is later judged.
 */
#include "encoding/encoding_hint.h"

#include <algorithm>

#include "encoding/encoding_detect.h"

namespace vantelle {

ReadStatus SampledFile::read(char* buf, size_t size, size_t* got) {
  ReadStatus status = file_.read(buf, size, got);
  keep(status, buf, *got);
  return status;
}

ReadStatus SampledFile::read_in_place(size_t size, const char** data, size_t* got) {
  ReadStatus status = file_.read_in_place(size, data, got);
  keep(status, *data, *got);
  return status;
}

void SampledFile::keep(ReadStatus status, const char* data, size_t got) {
  // Once the sample is full, a later kEnd is ignored too, so whole_ stays false for longer files.
  if (sample_.size() >= kSampleSize) return;
  if (status == ReadStatus::kData) {
    // With 60 KiB held, a 10 KiB piece adds only 4 KiB.
    sample_.append(data, std::min(got, kSampleSize - sample_.size()));
  } else if (status == ReadStatus::kEnd) {
    whole_ = true;
  }
}

NoPostHint no_post_hint(std::string_view sample, bool whole) {
  Utf8Survey utf8 = survey_utf8(sample, whole);
  // A tie, say 3 wide and 3 invalid, falls through to the EUC-JP test.
  if (utf8.wide > 0 && utf8.wide > utf8.invalid) return NoPostHint::kUtf8;
  if (looks_euc_jp(sample, whole)) return NoPostHint::kEucJp;
  return NoPostHint::kPlain;
}

}  // namespace vantelle

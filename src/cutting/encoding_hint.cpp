#include "cutting/encoding_hint.h"

#include "io/encoding_detect.h"
#include "io/messages.h"

namespace vantelle {

namespace {

// Enough of a log to hold several of its headers.
constexpr size_t kSampleSize = 64 * 1024;

// The first bytes of `path`, read afresh (the cut read the file as a
// stream and kept nothing of it); empty when it cannot be read. *whole
// tells whether they are all of it.
std::string sample(Host& host, const std::string& path, bool* whole) {
  std::string bytes(kSampleSize, '\0');
  size_t used = 0;
  *whole = false;
  std::unique_ptr<ReadFile> file = host.open_read(path);
  while (file && used < bytes.size()) {
    size_t got = 0;
    ReadStatus status = file->read(bytes.data() + used, bytes.size() - used, &got);
    *whole = status == ReadStatus::kEnd;
    if (status != ReadStatus::kData) break;
    used += got;
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace

NoPostHint no_post_hint(std::string_view sample, bool whole) {
  Utf8Survey utf8 = survey_utf8(sample, whole);
  // Wide characters must outnumber broken bytes: 5 against 2 gives kUtf8, 2 against 2 goes on to
  // the EUC-JP test.
  if (utf8.wide > 0 && utf8.wide > utf8.invalid) return NoPostHint::kUtf8;
  if (looks_euc_jp(sample, whole)) return NoPostHint::kEucJp;
  return NoPostHint::kPlain;
}

void report_no_post(RunState& st) {
  const char* reason = kNoPostFound;
  // A file that was converted was read in its own encoding: no hint.
  if (st.in_encoding == TextEncoding::kCp932) {
    bool whole = false;
    std::string bytes = sample(st.host, st.in_path, &whole);
    switch (no_post_hint(bytes, whole)) {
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
  report(st.host, host_name(st.in_path), reason);
}

}  // namespace vantelle

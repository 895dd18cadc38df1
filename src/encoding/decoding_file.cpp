#include "encoding/decoding_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "encoding/encoding_detect.h"
#include "encoding/iso2022_jp.h"
#include "encoding/reencoded_file.h"
#include "encoding/utf8_table_converter.h"
#include "io/byte_scan.h"
#include "io/release_behind.h"

namespace vantelle {

namespace {

// The first bytes of a file, read to decide its encoding: up to a block
// past the point where they first leave ASCII, or to the file's end.
struct Head {
  std::vector<char> bytes;         // the bytes read, unless the file is read in place
  const char* in_place = nullptr;  // else where the file's bytes lie
  size_t size = 0;
  size_t window = 0;                     // where the bytes first leave ASCII
  ReadStatus after = ReadStatus::kData;  // how the reading ended: kData when the file goes on

  std::string_view text() const { return {in_place ? in_place : bytes.data(), size}; }
  bool ended() const { return after != ReadStatus::kData; }
  // A read that failed ends the file as surely as its end: the bytes read
  // are all there is to tell the encoding from.
  bool whole_window() const { return ended() && size - window <= kExamineSize; }
};

// A file is read ahead this far at most for the bytes that leave ASCII;
// past it, a file of ASCII alone is read as Shift-JIS.
constexpr size_t kLookAhead = 32 * 1024 * 1024;

// Reads on into `head` until it holds `want` bytes or the file ends.
void read_on(ReadFile& file, Head& head, size_t want) {
  if (file.in_place()) {
    while (!head.ended() && head.size < want) {
      const char* run = nullptr;
      size_t n = 0;
      head.after = file.read_in_place(want - head.size, &run, &n);
      if (head.after != ReadStatus::kData) break;
      if (!head.in_place) head.in_place = run;
      head.size += n;
    }
    return;
  }
  if (head.bytes.size() < want) head.bytes.resize(want);
  while (!head.ended() && head.size < want) {
    size_t n = 0;
    head.after = file.read(head.bytes.data() + head.size, want - head.size, &n);
    if (head.after == ReadStatus::kData) head.size += n;
  }
}

// The head of `file`: its first block, then more, as long as it holds
// ASCII alone, and a block from where it first leaves ASCII.
Head read_head(ReadFile& file) {
  Head head;
  read_on(file, head, kExamineSize);
  size_t scanned = 0;
  for (;;) {
    // An escape sequence cut off by the end of what was read is looked at
    // again with the rest of it.
    size_t from = scanned > 4 ? scanned - 4 : 0;
    head.window = from + first_non_ascii(head.text().substr(from));
    scanned = head.size;
    if (head.window < head.size || head.ended() || head.size >= kLookAhead) break;
    read_on(file, head, std::min(head.size * 2, kLookAhead));
  }
  read_on(file, head, std::min(head.window, head.size) + kExamineSize);
  return head;
}

// Hands out bytes that were read ahead, then whatever `next` yields.
class HeldBytes {
 public:
  void hold(std::vector<char> bytes, size_t size) {
    bytes_ = std::move(bytes);
    size_ = size;
  }
  bool empty() const { return pos_ == size_; }
  size_t take(char* buf, size_t size) {
    size_t n = std::min(size, size_ - pos_);
    std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    if (empty()) bytes_ = {};
    return n;
  }

 private:
  std::vector<char> bytes_;
  size_t size_ = 0;
  size_t pos_ = 0;
};

// A file whose first block was examined: that block, then the file.
class PassThroughFile : public ReadFile {
 public:
  PassThroughFile(std::unique_ptr<ReadFile> file, Head head)
      : file_(std::move(file)), after_(head.after) {
    head_.hold(std::move(head.bytes), head.size);
  }

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    if (!head_.empty()) {
      *got = head_.take(buf, size);
      return ReadStatus::kData;
    }
    if (after_ != ReadStatus::kData) {
      *got = 0;
      return after_;
    }
    return file_->read(buf, size, got);
  }
  std::string error() const override { return file_->error(); }
  std::string identity() const override { return file_->identity(); }

 private:
  std::unique_ptr<ReadFile> file_;
  HeldBytes head_;
  ReadStatus after_;  // how the examining read ended: kData when the file goes on
};

// As PassThroughFile, for a file read in place: the examined bytes are the
// file's own, so the file goes on being read in place, with no copy.
class InPlacePassThroughFile : public ReadFile {
 public:
  InPlacePassThroughFile(std::unique_ptr<ReadFile> file, const Head& head)
      : file_(std::move(file)), head_(head.text()), after_(head.after) {}

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    const char* data = nullptr;
    ReadStatus status = read_in_place(size, &data, got);
    if (status == ReadStatus::kData) std::memcpy(buf, data, *got);
    return status;
  }
  bool in_place() const override { return true; }
  ReadStatus read_in_place(size_t size, const char** data, size_t* got) override {
    *got = 0;
    if (!head_.empty()) {
      *data = head_.data();
      *got = std::min(size, head_.size());
      head_.remove_prefix(*got);
      return ReadStatus::kData;
    }
    if (after_ != ReadStatus::kData) return after_;
    return file_->read_in_place(size, data, got);
  }
  void release_before(size_t offset) override { file_->release_before(offset); }
  size_t intact_length() const override { return file_->intact_length(); }
  std::string error() const override { return file_->error(); }
  std::string identity() const override { return file_->identity(); }

 private:
  std::unique_ptr<ReadFile> file_;
  std::string_view head_;  // the examined bytes not handed out yet
  ReadStatus after_;
};

std::unique_ptr<ReadFile> pass_through(std::unique_ptr<ReadFile> file, Head head) {
  if (file->in_place()) return std::make_unique<InPlacePassThroughFile>(std::move(file), head);
  return std::make_unique<PassThroughFile>(std::move(file), std::move(head));
}

// How a ConvertingFile reads its bytes.
struct Reading {
  TextEncoding encoding;  // UTF-8 or EUC-JP
  std::unique_ptr<TextConverter> converter;
  Utf8TableConverter* table = nullptr;  // converter when it is the table, else null
  // Lines that break the encoding more than they hold of it are taken as
  // CP932 (the encoding was guessed, not told with certainty).
  bool judge_lines = false;
};

bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}

// The bytes of `text` up to and with its first line end; all of it when
// it holds none.
size_t first_line_size(std::string_view text) {
  const char* end = text.data() + text.size();
  const char* stop = find_first_byte<'\r', '\n'>(text.data(), end);
  return stop == end ? text.size() : static_cast<size_t>(stop - text.data()) + 1;
}

// Where the last line of the first `size` bytes at `text` begins: just
// after the last line end before it, else 0.
size_t last_line_start(const char* text, size_t size) {
  const char* stop = find_last_byte<'\r', '\n'>(text, text + size);
  return stop == text + size ? 0 : static_cast<size_t>(stop - text) + 1;
}

// A UTF-8 or EUC-JP file read as CP932. The bytes are taken where they lie
// when the file is read in place, else read into a block; a character cut
// off by the end of what is there waits for the rest of it. Each line is
// looked at before it is converted: a byte order mark at its start is
// dropped, and a line that is Shift-JIS (Reading::judge_lines) is handed
// out as it stands. UTF-8 that the table answers is converted straight
// into the reader's buffer, a run of whole lines at a time, and a line is
// only looked at more closely where the table stops in it; what the host
// converts waits in `pending_` until it is handed out.
class ConvertingFile : public ReadFile {
 public:
  ConvertingFile(std::unique_ptr<ReadFile> file, Reading reading, Head head)
      : file_(std::move(file)),
        encoding_(reading.encoding),
        converter_(std::move(reading.converter)),
        table_(reading.table),
        judge_lines_(reading.judge_lines),
        bom_(encoding_ == TextEncoding::kUtf8 ? kUtf8Bom : std::string_view()),
        in_place_(head.in_place != nullptr),
        block_(std::move(head.bytes)),
        data_(in_place_ ? head.in_place : block_.data()),
        len_(head.size),
        after_(head.after) {
    if (!in_place_) {
      block_.resize(std::max(block_.size(), kExamineSize));
      data_ = block_.data();
    }
  }

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    // Bytes in place that the file lost meanwhile (it was cut short) are
    // not converted: they are no text of it.
    if (in_place_) len_ = std::max(pos_, std::min(len_, file_->intact_length()));
    while (*got < size) {
      if (pending_pos_ < pending_.size()) {
        take_pending(buf, size, got);
        continue;
      }
      // What is left of a buffer nearly full waits for the next read.
      if (*got > 0 && size - *got < kSmallRoom) break;
      if (step(buf + *got, size - *got, got)) continue;
      if (*got > 0) break;
      if (after_ != ReadStatus::kData) return after_;
      fill();
    }
    return ReadStatus::kData;
  }
  std::string error() const override { return file_->error(); }
  std::string identity() const override { return file_->identity(); }

 private:
  static constexpr size_t kRunSize = 1024 * 1024;
  static constexpr size_t kSmallRoom = 64;
  // A line longer than this is looked at a piece of this size at a time.
  static constexpr size_t kLongLine = kExamineSize;

  void take_pending(char* buf, size_t size, size_t* got) {
    size_t n = std::min(size - *got, pending_.size() - pending_pos_);
    std::memcpy(buf + *got, pending_.data() + pending_pos_, n);
    *got += n;
    pending_pos_ += n;
    if (pending_pos_ == pending_.size()) {
      pending_.clear();
      pending_pos_ = 0;
    }
  }

  // Moves on past `n` bytes of the file.
  void advance(size_t n) {
    if (n == 0) return;
    pos_ += n;
    no_line_end_ -= std::min(n, no_line_end_);
    at_line_start_ = is_line_end(data_[pos_ - 1]);
  }

  // Hands out, or converts, what comes next into the `room` bytes at `out`
  // (or into `pending_`); false when the bytes there are too few to.
  bool step(char* out, size_t room, size_t* got) {
    std::string_view rest(data_ + pos_, len_ - pos_);
    bool ended = after_ != ReadStatus::kData;
    if (rest.empty()) return false;
    if (judged_ > 0) {
      put_judged(rest.substr(0, judged_), out, room, got);
      return true;
    }
    if (at_line_start_ && !bom_.empty()) {
      if (rest.starts_with(bom_)) {
        advance(bom_.size());
        return true;
      }
      if (!ended && bom_.starts_with(rest)) return false;
    }
    std::string_view lines = whole_lines(rest, ended);
    if (lines.empty()) return false;
    if (table_ && !look_at_line_) {
      convert_lines(lines, out, room, got);
    } else {
      judge(lines);
    }
    return true;
  }

  // The unread bytes that form whole lines; all of them once the file has
  // ended, and a piece of whole characters of a line too long to wait for.
  std::string_view whole_lines(std::string_view rest, bool ended) {
    if (ended) return rest;
    // Only the bytes read since the last look can hold a line end: a file
    // that comes in small reads is not searched again and again.
    size_t seen = std::min(no_line_end_, rest.size());
    size_t start = last_line_start(rest.data() + seen, rest.size() - seen);
    if (start > 0) return rest.substr(0, seen + start);
    no_line_end_ = rest.size();
    if (rest.size() < kLongLine) return {};
    return rest.substr(0, whole_chars_size(encoding_, rest));
  }

  // Takes the lines at the start of `lines` that are read alike (converted,
  // or kept as they stand) as the next bytes to hand out: all of them when
  // they need no look, else one line, or for a converter without the
  // table, each line that follows while it is read as the one before.
  void judge(std::string_view lines) {
    look_at_line_ = false;
    if (!judge_lines_ && bom_.empty()) {
      judged_ = lines.size();
      keep_ = false;
      return;
    }
    size_t n = 0;
    do {
      std::string_view line = lines.substr(n, first_line_size(lines.substr(n)));
      // A byte order mark that begins the next line is dropped first.
      if (n > 0 && line.starts_with(bom_) && !bom_.empty()) break;
      bool keep = judge_lines_ && line_is_cp932(encoding_, line);
      if (n > 0 && keep != keep_) break;
      keep_ = keep;
      n += line.size();
    } while (!table_ && n < lines.size());
    judged_ = n;
  }

  // Converts the run of whole lines at the start of `lines` that fits the
  // room, as the table answers them. Where the table stops, the lines
  // before the one it stopped in stand; that line is looked at next.
  void convert_lines(std::string_view lines, char* out, size_t room, size_t* got) {
    if (lines.size() > room) {
      size_t fits = room < kSmallRoom ? 0 : last_line_start(lines.data(), room);
      if (fits == 0) {
        judge(lines);
        return;
      }
      lines = lines.substr(0, fits);
    }
    size_t written = 0;
    size_t took = table_->convert_known(lines, out, &written);
    if (took == lines.size()) {
      *got += written;
      advance(took);
      return;
    }
    // CP932 writes a line end where the text has one, and nowhere else.
    *got += last_line_start(out, written);
    advance(last_line_start(lines.data(), took));
    look_at_line_ = true;
  }

  // Hands out the judged bytes at the start of `text` into the `room` bytes
  // at `out` or into `pending_`: as they stand, or converted.
  void put_judged(std::string_view text, char* out, size_t room, size_t* got) {
    size_t took;
    if (keep_) {
      took = std::min(text.size(), room);
      std::memcpy(out, text.data(), took);
      *got += took;
    } else if (!table_) {
      converter_->convert(text, pending_);
      took = text.size();
    } else {
      took = convert_by_table(text, out, room, got);
    }
    advance(took);
    judged_ -= took;
  }

  // Converts from the start of `text` into the `room` bytes at `out`, or
  // into `pending_`, through the table and the host's converter behind it.
  // Returns the bytes of `text` taken.
  size_t convert_by_table(std::string_view text, char* out, size_t room, size_t* got) {
    // Room too small to be worth a call goes to `pending_`, a few
    // characters of it.
    bool small = room < kSmallRoom;
    size_t most = small ? kSmallRoom : room;
    if (text.size() > most)
      text = text.substr(0, whole_chars_size(encoding_, text.substr(0, most)));
    if (small) {
      table_->convert(text, pending_);
      return text.size();
    }
    size_t written = 0;
    size_t took = table_->convert_known(text, out, &written);
    *got += written;
    if (took < text.size()) took += table_->convert_unknown(text.substr(took), pending_);
    return took;
  }

  // Reads on after the bytes there: in place the next run follows them,
  // else the start of a cut-off line moves to the front of the block (a
  // block grown for the bytes read ahead shrinks back once it is done).
  void fill() {
    size_t n = 0;
    if (in_place_) {
      const char* run = nullptr;
      after_ = file_->read_in_place(kRunSize, &run, &n);
      if (after_ == ReadStatus::kData) len_ += n;
      release_.at(*file_, pos_);
      return;
    }
    size_t rest = len_ - pos_;
    if (block_.size() > kExamineSize && rest < kExamineSize / 2) {
      std::vector<char> smaller(kExamineSize);
      std::memcpy(smaller.data(), data_ + pos_, rest);
      block_.swap(smaller);
    } else {
      std::memmove(block_.data(), block_.data() + pos_, rest);
    }
    data_ = block_.data();
    pos_ = 0;
    len_ = rest;
    after_ = file_->read(block_.data() + rest, block_.size() - rest, &n);
    if (after_ == ReadStatus::kData) len_ += n;
  }

  std::unique_ptr<ReadFile> file_;
  TextEncoding encoding_;
  std::unique_ptr<TextConverter> converter_;
  Utf8TableConverter* table_;  // converter_ when it is the table, else null
  bool judge_lines_;
  std::string_view bom_;  // the byte order mark a line may begin with, if any
  bool in_place_;
  std::vector<char> block_;  // the bytes read, unless the file is read in place
  const char* data_;         // block_, or the file's bytes from its start
  size_t pos_ = 0;           // the first byte of data_ not handed out yet
  size_t len_;               // the bytes of data_ there
  bool at_line_start_ = true;
  size_t no_line_end_ = 0;     // the bytes from pos_ on known to hold no line end
  size_t judged_ = 0;          // the bytes from pos_ on whose reading is known
  bool keep_ = false;          // ... and they are handed out as they stand
  bool look_at_line_ = false;  // the table stopped in the line at pos_
  ReleaseBehind release_;      // in place: hands back the bytes converted
  ReadStatus after_;           // how the last read ended
  std::string pending_;        // converted text not yet handed out
  size_t pending_pos_ = 0;
};

// The reading of a file in `encoding` (UTF-8 or EUC-JP) to CP932; no
// converter when the host has none.
Reading reading_of(TextEncoding encoding, bool judge_lines) {
  Reading reading{encoding, open_text_converter(encoding, TextEncoding::kCp932), nullptr,
                  judge_lines};
  if (reading.converter && encoding == TextEncoding::kUtf8) {
    if (std::unique_ptr<Utf8TableConverter> fast = utf8_table_converter(&reading.converter)) {
      reading.table = fast.get();
      reading.converter = std::move(fast);
    }
  }
  return reading;
}

// The step that puts a file told with certainty (UTF-16, ISO-2022-JP) into
// the encoding it is then read in; null when the host cannot.
std::unique_ptr<StreamStep> step_for(TextEncoding encoding, TextEncoding* then) {
  if (encoding == TextEncoding::kIso2022Jp) {
    *then = TextEncoding::kEucJp;
    return std::make_unique<Iso2022JpToEucJp>();
  }
  *then = TextEncoding::kUtf8;
  return utf16_to_utf8_step(encoding);
}

// `file`, whose first bytes are `head`, read in `encoding` as CP932; null,
// `file` and `head` left as they are, when the host cannot convert it.
std::unique_ptr<ReadFile> converted(std::unique_ptr<ReadFile>& file, Head& head,
                                    TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8 || encoding == TextEncoding::kEucJp) {
    Reading reading = reading_of(encoding, /*judge_lines=*/true);
    if (!reading.converter) return nullptr;
    return std::make_unique<ConvertingFile>(std::move(file), std::move(reading), std::move(head));
  }
  TextEncoding then;
  std::unique_ptr<StreamStep> step = step_for(encoding, &then);
  Reading reading = reading_of(then, /*judge_lines=*/false);
  if (!step || !reading.converter) return nullptr;
  auto stepped = reencoded_file(pass_through(std::move(file), std::move(head)), std::move(step));
  return std::make_unique<ConvertingFile>(std::move(stepped), std::move(reading), Head());
}

}  // namespace

std::unique_ptr<ReadFile> decoding_file(std::unique_ptr<ReadFile> file, TextEncoding* encoding) {
  Head head = read_head(*file);
  std::string_view window = head.text().substr(head.window, kExamineSize);
  *encoding = detect_encoding(
      window, head.whole_window(), [](std::string_view sample) { return guess_charset(sample); },
      head.window == 0);
  if (*encoding != TextEncoding::kCp932) {
    if (std::unique_ptr<ReadFile> in = converted(file, head, *encoding)) return in;
    // A host that cannot convert reads the bytes as they are.
    *encoding = TextEncoding::kCp932;
  }
  return pass_through(std::move(file), std::move(head));
}

std::unique_ptr<ReadFile> open_decoding(Host& host, const std::string& path,
                                        TextEncoding* encoding) {
  std::unique_ptr<ReadFile> file = host.open_read(path);
  if (!file) return nullptr;
  return decoding_file(std::move(file), encoding);
}

}  // namespace vantelle

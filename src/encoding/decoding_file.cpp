#include "encoding/decoding_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "encoding/encoding_detect.h"
#include "encoding/utf8_table_converter.h"
#include "io/release_behind.h"

namespace vantelle {

namespace {

// Reads into `buf` until it is full or the file ends. The status of the
// read that stopped it, kData when the buffer filled.
ReadStatus read_full(ReadFile& file, std::vector<char>& buf, size_t* got) {
  *got = 0;
  while (*got < buf.size()) {
    size_t n = 0;
    ReadStatus status = file.read(buf.data() + *got, buf.size() - *got, &n);
    if (status != ReadStatus::kData) return status;
    *got += n;
  }
  return ReadStatus::kData;
}

// Takes the first `size` bytes of a file read in place, where they lie, into
// *data. The status of the read that stopped it, kData when all are there.
ReadStatus view_full(ReadFile& file, size_t size, const char** data, size_t* got) {
  *got = 0;
  *data = nullptr;
  while (*got < size) {
    const char* run = nullptr;
    size_t n = 0;
    ReadStatus status = file.read_in_place(size - *got, &run, &n);
    if (status != ReadStatus::kData) return status;
    if (!*data) *data = run;
    *got += n;
  }
  return ReadStatus::kData;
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
  PassThroughFile(std::unique_ptr<ReadFile> file, std::vector<char> head, size_t size,
                  ReadStatus after)
      : file_(std::move(file)), after_(after) {
    head_.hold(std::move(head), size);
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
  InPlacePassThroughFile(std::unique_ptr<ReadFile> file, std::string_view head, ReadStatus after)
      : file_(std::move(file)), head_(head), after_(after) {}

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

// A UTF-8 or EUC-JP file read as CP932. The bytes are taken where they lie
// when the file is read in place, else read into a block; a character cut
// off by the end of what is there waits for the rest of it. UTF-8 that the
// table answers is converted straight into the reader's buffer; what the
// host converts waits in `pending_` until it is handed out.
class ConvertingFile : public ReadFile {
 public:
  // `head` holds the first `size` bytes (or `in_place` points at them).
  ConvertingFile(std::unique_ptr<ReadFile> file, TextEncoding encoding,
                 std::unique_ptr<TextConverter> converter, Utf8TableConverter* table,
                 std::vector<char> head, const char* in_place, size_t size, ReadStatus after)
      : file_(std::move(file)),
        encoding_(encoding),
        converter_(std::move(converter)),
        table_(table),
        in_place_(in_place != nullptr),
        block_(std::move(head)),
        data_(in_place ? in_place : block_.data()),
        len_(size),
        after_(after) {
    if (!in_place_) block_.resize(std::max(block_.size(), kExamineSize));
    if (encoding == TextEncoding::kUtf8 && std::string_view(data_, len_).starts_with(kUtf8Bom)) {
      pos_ = kUtf8Bom.size();
    }
  }

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    // Bytes in place that the file lost meanwhile (it was cut short) are
    // not converted: they are no text of it.
    if (in_place_) len_ = std::max(pos_, std::min(len_, file_->intact_length()));
    while (*got < size) {
      if (pending_pos_ < pending_.size()) {
        size_t n = std::min(size - *got, pending_.size() - pending_pos_);
        std::memcpy(buf + *got, pending_.data() + pending_pos_, n);
        *got += n;
        pending_pos_ += n;
        if (pending_pos_ == pending_.size()) {
          pending_.clear();
          pending_pos_ = 0;
        }
        continue;
      }
      std::string_view text = whole_chars();
      if (text.empty()) {
        if (*got > 0) break;
        if (after_ != ReadStatus::kData) return after_;
        fill();
        continue;
      }
      // What is left of a buffer nearly full waits for the next read.
      if (*got > 0 && size - *got < kSmallRoom) break;
      convert(text, buf + *got, size - *got, got);
    }
    return ReadStatus::kData;
  }
  std::string error() const override { return file_->error(); }
  std::string identity() const override { return file_->identity(); }

 private:
  static constexpr size_t kRunSize = 1024 * 1024;
  static constexpr size_t kSmallRoom = 64;

  // The unread bytes that form whole characters; all of them once the file
  // has ended.
  std::string_view whole_chars() const {
    std::string_view text(data_ + pos_, len_ - pos_);
    if (after_ != ReadStatus::kData) return text;
    return text.substr(0, whole_chars_size(encoding_, text));
  }

  // Reads on after the bytes there: in place the next run follows them,
  // else the start of a cut-off character moves to the front of the block.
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
    std::memmove(block_.data(), block_.data() + pos_, rest);
    pos_ = 0;
    len_ = rest;
    after_ = file_->read(block_.data() + rest, block_.size() - rest, &n);
    if (after_ == ReadStatus::kData) len_ += n;
  }

  // Converts from the start of `text` into the `room` bytes at `out`, or
  // into `pending_`, and moves on past what it took.
  void convert(std::string_view text, char* out, size_t room, size_t* got) {
    if (!table_) {
      converter_->convert(text, pending_);
      pos_ += text.size();
      return;
    }
    // Room too small to be worth a call goes to `pending_`, a few
    // characters of it.
    bool small = room < kSmallRoom;
    size_t most = small ? kSmallRoom : room;
    if (text.size() > most)
      text = text.substr(0, whole_chars_size(encoding_, text.substr(0, most)));
    if (small) {
      table_->convert(text, pending_);
      pos_ += text.size();
      return;
    }
    size_t written = 0;
    size_t took = table_->convert_known(text, out, &written);
    *got += written;
    if (took < text.size()) took += table_->convert_unknown(text.substr(took), pending_);
    pos_ += took;
  }

  std::unique_ptr<ReadFile> file_;
  TextEncoding encoding_;
  std::unique_ptr<TextConverter> converter_;
  Utf8TableConverter* table_;  // converter_ when it is the table, else null
  bool in_place_;
  std::vector<char> block_;  // the bytes read, unless the file is read in place
  const char* data_;         // block_, or the file's bytes from its start
  size_t pos_ = 0;           // the first byte of data_ not converted yet
  size_t len_;               // the bytes of data_ there
  ReleaseBehind release_;    // in place: hands back the bytes converted
  ReadStatus after_;         // how the last read ended
  std::string pending_;      // converted text not yet handed out
  size_t pending_pos_ = 0;
};

}  // namespace

std::unique_ptr<ReadFile> decoding_file(std::unique_ptr<ReadFile> file, TextEncoding* encoding) {
  // A file read in place is examined where it lies.
  std::vector<char> head;
  const char* in_place = nullptr;
  size_t size = 0;
  ReadStatus after;
  if (file->in_place()) {
    after = view_full(*file, kExamineSize, &in_place, &size);
  } else {
    head.resize(kExamineSize);
    after = read_full(*file, head, &size);
  }
  std::string_view text(in_place ? in_place : head.data(), size);
  // A read that failed ends the file as surely as its end: the bytes read
  // are all there is to tell the encoding from.
  *encoding = detect_encoding(text, after != ReadStatus::kData,
                              [](std::string_view sample) { return guess_charset(sample); });
  std::unique_ptr<TextConverter> converter;
  Utf8TableConverter* table = nullptr;
  if (*encoding != TextEncoding::kCp932) {
    converter = open_text_converter(*encoding, TextEncoding::kCp932);
    if (converter && *encoding == TextEncoding::kUtf8) {
      if (std::unique_ptr<Utf8TableConverter> fast = utf8_table_converter(&converter)) {
        table = fast.get();
        converter = std::move(fast);
      }
    }
    // A host that cannot convert reads the bytes as they are.
    if (!converter) *encoding = TextEncoding::kCp932;
  }
  if (!converter && file->in_place()) {
    return std::make_unique<InPlacePassThroughFile>(std::move(file), text, after);
  }
  if (!converter) {
    return std::make_unique<PassThroughFile>(std::move(file), std::move(head), size, after);
  }
  return std::make_unique<ConvertingFile>(std::move(file), *encoding, std::move(converter), table,
                                          std::move(head), in_place, size, after);
}

std::unique_ptr<ReadFile> open_decoding(Host& host, const std::string& path,
                                        TextEncoding* encoding) {
  std::unique_ptr<ReadFile> file = host.open_read(path);
  if (!file) return nullptr;
  return decoding_file(std::move(file), encoding);
}

}  // namespace vantelle

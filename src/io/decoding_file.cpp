#include "io/decoding_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/encoding_detect.h"
#include "io/utf8_table_converter.h"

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
  std::string error() const override { return file_->error(); }
  std::string identity() const override { return file_->identity(); }

 private:
  std::unique_ptr<ReadFile> file_;
  std::string_view head_;  // the examined bytes not handed out yet
  ReadStatus after_;
};

// A UTF-8 or EUC-JP file read as CP932. A character split across two blocks
// waits in `tail_` for the rest of it.
class ConvertingFile : public ReadFile {
 public:
  ConvertingFile(std::unique_ptr<ReadFile> file, TextEncoding encoding,
                 std::unique_ptr<TextConverter> converter, std::vector<char> head, size_t size,
                 ReadStatus after)
      : file_(std::move(file)),
        encoding_(encoding),
        converter_(std::move(converter)),
        block_(std::move(head)),
        after_(after) {
    size_t skip = encoding == TextEncoding::kUtf8 &&
                          std::string_view(block_.data(), size).starts_with(kUtf8Bom)
                      ? kUtf8Bom.size()
                      : 0;
    take(std::string_view(block_.data() + skip, size - skip), after == ReadStatus::kData);
  }

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    while (out_pos_ == out_.size()) {
      if (after_ != ReadStatus::kData) return after_;
      size_t n = 0;
      after_ = file_->read(block_.data(), block_.size(), &n);
      take(std::string_view(block_.data(), n), after_ == ReadStatus::kData);
    }
    *got = std::min(size, out_.size() - out_pos_);
    std::memcpy(buf, out_.data() + out_pos_, *got);
    out_pos_ += *got;
    return ReadStatus::kData;
  }
  std::string error() const override { return file_->error(); }
  std::string identity() const override { return file_->identity(); }

 private:
  // Converts the whole characters of `tail_` and `bytes`; unless `more`
  // follows, a character cut off at the end goes out as its bytes.
  void take(std::string_view bytes, bool more) {
    out_.clear();
    out_pos_ = 0;
    std::string_view text = bytes;
    if (!tail_.empty()) {
      tail_.append(bytes);
      text = joined_ = std::move(tail_);
      tail_.clear();
    }
    size_t whole = more ? whole_chars_size(encoding_, text) : text.size();
    converter_->convert(text.substr(0, whole), out_);
    tail_.assign(text.substr(whole));
  }

  std::unique_ptr<ReadFile> file_;
  TextEncoding encoding_;
  std::unique_ptr<TextConverter> converter_;
  std::vector<char> block_;
  ReadStatus after_;    // how the last read ended
  std::string tail_;    // the start of a character cut off by the block's end
  std::string joined_;  // a block with the tail of the one before in front
  std::string out_;     // converted text not yet handed out
  size_t out_pos_ = 0;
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
  *encoding = detect_encoding(text, after == ReadStatus::kEnd,
                              [](std::string_view sample) { return guess_charset(sample); });
  std::unique_ptr<TextConverter> converter;
  if (*encoding != TextEncoding::kCp932) {
    converter = open_text_converter(*encoding, TextEncoding::kCp932);
    if (converter && *encoding == TextEncoding::kUtf8) {
      converter = utf8_table_converter(std::move(converter));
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
  if (file->in_place()) {
    head.assign(text.begin(), text.end());
    head.resize(kExamineSize);
  }
  return std::make_unique<ConvertingFile>(std::move(file), *encoding, std::move(converter),
                                          std::move(head), size, after);
}

std::unique_ptr<ReadFile> open_decoding(Host& host, const std::string& path,
                                        TextEncoding* encoding) {
  std::unique_ptr<ReadFile> file = host.open_read(path);
  if (!file) return nullptr;
  return decoding_file(std::move(file), encoding);
}

}  // namespace vantelle

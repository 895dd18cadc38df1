#include "encoding/reencoded_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vantelle {

namespace {

// UTF-16 through the host's converter, whole characters at a time.
class Utf16ToUtf8 : public StreamStep {
 public:
  Utf16ToUtf8(TextEncoding utf16, std::unique_ptr<TextConverter> converter)
      : utf16_(utf16), converter_(std::move(converter)) {}

  void feed(std::string_view piece, std::string& out) override {
    held_.append(piece);
    size_t whole = whole_chars_size(utf16_, held_);
    converter_->convert(std::string_view(held_).substr(0, whole), out);
    held_.erase(0, whole);
  }
  // A unit cut in half, or a surrogate without its partner, is kept as it
  // is by the converter.
  void finish(std::string& out) override {
    converter_->convert(held_, out);
    held_.clear();
  }

 private:
  TextEncoding utf16_;
  std::unique_ptr<TextConverter> converter_;
  std::string held_;  // the text not yet converted: at most a cut-off character
};

class ReencodedFile : public ReadFile {
 public:
  ReencodedFile(std::unique_ptr<ReadFile> file, std::unique_ptr<StreamStep> step)
      : file_(std::move(file)), step_(std::move(step)), piece_(kPieceSize) {}

  ReadStatus read(char* buf, size_t size, size_t* got) override {
    *got = 0;
    while (pos_ == out_.size()) {
      if (end_ != ReadStatus::kData) return end_;
      out_.clear();
      pos_ = 0;
      size_t n = 0;
      ReadStatus status = file_->read(piece_.data(), piece_.size(), &n);
      if (status == ReadStatus::kData) {
        step_->feed(std::string_view(piece_.data(), n), out_);
      } else {
        step_->finish(out_);
        end_ = status;
      }
    }
    *got = std::min(size, out_.size() - pos_);
    std::memcpy(buf, out_.data() + pos_, *got);
    pos_ += *got;
    return ReadStatus::kData;
  }
  std::string error() const override { return file_->error(); }
  std::string identity() const override { return file_->identity(); }

 private:
  static constexpr size_t kPieceSize = 64 * 1024;
  std::unique_ptr<ReadFile> file_;
  std::unique_ptr<StreamStep> step_;
  std::vector<char> piece_;  // what was read of the file
  std::string out_;          // its text in the other encoding
  size_t pos_ = 0;           // the first byte of out_ not handed out
  ReadStatus end_ = ReadStatus::kData;
};

}  // namespace

std::unique_ptr<StreamStep> utf16_to_utf8_step(TextEncoding utf16) {
  std::unique_ptr<TextConverter> converter = open_text_converter(utf16, TextEncoding::kUtf8);
  if (!converter) return nullptr;
  return std::make_unique<Utf16ToUtf8>(utf16, std::move(converter));
}

std::unique_ptr<ReadFile> reencoded_file(std::unique_ptr<ReadFile> file,
                                         std::unique_ptr<StreamStep> step) {
  return std::make_unique<ReencodedFile>(std::move(file), std::move(step));
}

}  // namespace vantelle

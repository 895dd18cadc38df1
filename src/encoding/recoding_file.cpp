#include "encoding/recoding_file.h"

#include <string>

#include "platform/text_codec.h"

namespace vantelle {

namespace {

class Utf8File : public WriteFile {
 public:
  Utf8File(std::unique_ptr<WriteFile> file, std::unique_ptr<TextConverter> converter)
      : file_(std::move(file)), converter_(std::move(converter)) {}
  ~Utf8File() override { close(); }

  bool write(const char* data, size_t size) override {
    std::string_view text(data, size);
    if (!held_.empty()) {
      held_.append(text);
      joined_.swap(held_);
      held_.clear();
      text = joined_;
    }
    size_t whole = whole_chars_size(TextEncoding::kCp932, text);
    held_.assign(text.substr(whole));
    return put(text.substr(0, whole));
  }

  // A lead byte still held at the close had no trail byte: it goes out as
  // it is.
  bool close() override {
    if (!file_) return true;
    bool ok = put(held_);
    held_.clear();
    ok = file_->close() && ok;
    if (!ok) {
      error_ = file_->error();
      kind_ = file_->error_kind();
    }
    file_.reset();
    return ok;
  }

  std::string identity() const override { return file_ ? file_->identity() : std::string(); }
  // The file's own reason, kept past the close.
  std::string error() const override { return file_ ? file_->error() : error_; }
  FailureKind error_kind() const override { return file_ ? file_->error_kind() : kind_; }

 private:
  bool put(std::string_view text) {
    if (text.empty()) return true;
    out_.clear();
    converter_->convert(text, out_);
    return file_->write(out_.data(), out_.size());
  }

  std::unique_ptr<WriteFile> file_;
  std::unique_ptr<TextConverter> converter_;
  std::string held_;    // a lead byte whose trail byte has not come yet
  std::string joined_;  // the held byte and the next write
  std::string out_;
  std::string error_;  // why the close failed
  FailureKind kind_ = FailureKind::kOther;
};

}  // namespace

std::unique_ptr<WriteFile> utf8_file(std::unique_ptr<WriteFile> file) {
  if (!file) return file;
  std::unique_ptr<TextConverter> converter =
      open_text_converter(TextEncoding::kCp932, TextEncoding::kUtf8);
  if (!converter) return file;
  return std::make_unique<Utf8File>(std::move(file), std::move(converter));
}

}  // namespace vantelle

// A buffered output stream over a host file. It remembers the first failed
// write so that the failure can be reported once, when the stream is closed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace vantelle {

class OutStream {
 public:
  explicit OutStream(std::unique_ptr<WriteFile> file) : file_(std::move(file)) {}
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;
  ~OutStream() { close(); }

  void write(std::string_view bytes);
  // Flushes and closes; false when any write, the flush or the close failed.
  // Later calls do nothing and return the same answer.
  bool close();

 private:
  void flush();

  static constexpr size_t kBufferSize = 64 * 1024;
  std::unique_ptr<WriteFile> file_;
  std::string buf_;
  bool failed_ = false;
};

}  // namespace vantelle

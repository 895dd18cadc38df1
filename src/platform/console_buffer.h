// Console text gathered and handed on in large pieces, so that a run that
// prints a line per post makes few writes to its console.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/interrupts.h"

namespace vantelle {

class ConsoleBuffer {
 public:
  // Takes each gathered piece; `final` when no text follows it, so that a
  // character the piece leaves open is ended.
  using WriteOut = std::function<void(const std::string& text, bool final)>;

  explicit ConsoleBuffer(WriteOut write_out) : write_out_(std::move(write_out)) {}

  void append(std::string_view text) {
    buf_.append(text);
    // An interrupted run writes its console last, once its files are closed.
    if (buf_.size() >= kSize && interrupt_signal() == 0) hand_on(/*final=*/false);
  }
  void flush() { hand_on(/*final=*/true); }

 private:
  void hand_on(bool final) {
    write_out_(buf_, final);
    buf_.clear();
  }

  static constexpr size_t kSize = 64 * 1024;
  WriteOut write_out_;
  std::string buf_;
};

}  // namespace vantelle

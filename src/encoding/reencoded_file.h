// A file read through a step that puts its text into an encoding the
// converting reader takes: UTF-16 into UTF-8 (by the host's converter),
// ISO-2022-JP into EUC-JP (its escape sequences undone). The file is read
// a block at a time, so memory stays flat.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/text_codec.h"

namespace vantelle {

// Puts a text into another encoding piece by piece, in order.
class StreamStep {
 public:
  virtual ~StreamStep() = default;
  // Appends the next piece, put into the other encoding, to `out`; what is
  // cut off at its end waits for the next piece.
  virtual void feed(std::string_view piece, std::string& out) = 0;
  // The text has ended: what still waits is appended.
  virtual void finish(std::string& out) = 0;
};

// UTF-16 in the byte order of `utf16` into UTF-8; null when the host cannot
// convert it.
std::unique_ptr<StreamStep> utf16_to_utf8_step(TextEncoding utf16);

// `file` read through `step`.
std::unique_ptr<ReadFile> reencoded_file(std::unique_ptr<ReadFile> file,
                                         std::unique_ptr<StreamStep> step);

}  // namespace vantelle
